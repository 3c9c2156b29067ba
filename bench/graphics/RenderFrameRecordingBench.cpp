// RenderFrame with two full wells on the recording device: the cost of the frame's 400 cell
// draws and their texture lookups by name, plus the recording of every call.
#include "bench/graphics/FrameTimes.h"

#include "client/graphics/DeviceState.h"
#include "client/graphics/RenderFrame.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/graphics/Textures.h"
#include "platform/fake/RecordingGraphics.h"

namespace {

void RenderFrameOnRecordingDevice(benchmark::State& state) {
    FakeGfxReset();
    DeviceState device;
    SelectRenderer(device, WindowHandle{1});
    for (const char* name : {"background", "blocks", "state"}) {
        GfxTexture* texture = nullptr;
        device.d3dDevice->CreateTexture(256, 256, 1, 0, GfxFormat::FMT_A8R8G8B8,
                                        GfxPool::POOL_MANAGED, &texture);
        device.textures.emplace(name, texture);
    }
    device.viewMatrix = MakeViewMatrix();
    MatchInfo viewMatch{};
    FillBothWellsOfViewMatch(viewMatch);
    FrameClock frame;
    frame.startBannerShown = false;
    TimeEachFrame(
        state, [&device, &frame, &viewMatch] { RenderFrame(device, frame, viewMatch); },
        FakeGfxClearCalls);
    ReleaseGraphics(device);
    FakeGfxReset();
}

} // namespace

BENCHMARK(RenderFrameOnRecordingDevice)->Iterations(2000);
BENCHMARK_MAIN();
