// RenderFrame with two full wells on the SDL device: the client's own window, device and
// pictures on a private Xvfb server, each frame drawn and presented. Measured with SDL's default
// renderer (the hardware device) and with its software renderer (forced by the render-driver hint,
// so that the client falls back as far as the reference device); each once as the client runs, its
// Present waiting for the display's refresh, and once with that wait switched off by SDL's vsync
// hint, which leaves the cost of the drawing itself.
#include "bench/BenchLength.h"
#include "bench/graphics/FrameTimes.h"

#include "client/graphics/MainWindow.h"
#include "client/graphics/RenderFrame.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/graphics/Textures.h"
#include "tests/support/XvfbServer.h"

#include <SDL.h>

#include <filesystem>
#include <string>

namespace {

// The renderer SDL chose for the client's window, for the report.
std::string RendererName(WindowHandle mainWindow) {
    SDL_Renderer* renderer =
        SDL_GetRenderer(SDL_GetWindowFromID(static_cast<Uint32>(mainWindow.value)));
    SDL_RendererInfo info;
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0) {
        return "none";
    }
    return std::string(info.name) +
           ((info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 ? " vsync" : " no-vsync");
}

void CloseMainWindow(WindowHandle mainWindow) {
    WndDefaultProc(mainWindow, WND_MSG_CLOSE, 0, 0);
    WndMessage message;
    while (WndPeekMessage(&message, WindowHandle{}, 0, 0, WND_PEEK_REMOVE)) {
    }
}

void RenderFrameOnSdlDevice(benchmark::State& state, const char* renderDriver, const char* vsync) {
    if (!EnsureXDisplay()) {
        state.SkipWithError("no X display");
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderDriver);
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, vsync);
    std::filesystem::current_path(GAME_SOURCE_DIR);
    // The window class is registered once in the process, so the window's state outlives one run.
    static WindowState window;
    DeviceState device;
    CreateMainWindow(window, window.windowWidth, window.windowHeight);
    if (!SelectRenderer(device, window.mainWindow)) {
        state.SkipWithError("no graphics device");
        return;
    }
    state.SetLabel(RendererName(window.mainWindow));
    SetUpScene(device);
    MatchInfo viewMatch{};
    FillBothWellsOfViewMatch(viewMatch);
    FrameClock frame;
    frame.startBannerShown = false;
    TimeEachFrame(
        state, [&device, &frame, &viewMatch] { RenderFrame(device, frame, viewMatch); },
        [] {
            WndMessage message;
            if (WndPeekMessage(&message, WindowHandle{}, 0, 0, WND_PEEK_REMOVE)) {
                WndDispatchMessage(message);
            }
        });
    for (auto& [name, texture] : device.textures) {
        if (texture != nullptr) {
            texture->Release();
        }
    }
    ReleaseGraphics(device);
    CloseMainWindow(window.mainWindow);
}

} // namespace

BENCHMARK_CAPTURE(RenderFrameOnSdlDevice, default_renderer, "", "")
    ->Iterations(BenchLength(600, 20));
BENCHMARK_CAPTURE(RenderFrameOnSdlDevice, default_renderer_no_vsync, "", "0")
    ->Iterations(BenchLength(600, 20));
BENCHMARK_CAPTURE(RenderFrameOnSdlDevice, software_renderer, "software", "")
    ->Iterations(BenchLength(600, 20));
BENCHMARK_CAPTURE(RenderFrameOnSdlDevice, software_renderer_no_vsync, "software", "0")
    ->Iterations(BenchLength(600, 20));
BENCHMARK_MAIN();
