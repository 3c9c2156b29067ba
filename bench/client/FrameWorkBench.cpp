// The client's own work in one frame on the SDL backend: the message pump, the gravity timer, the
// composition of the own well, its publication, the key dispatch and RenderFrame with a full well
// on both sides — everything of a frame but its 15 ms pause. The window, device, keyboard and
// pictures are the client's own, on a private Xvfb server.
#include "bench/BenchLength.h"
#include "bench/graphics/FrameTimes.h"

#include "client/core/ClientRun.h"
#include "client/core/FrameLoop.h"
#include "client/graphics/FrameClock.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/graphics/Textures.h"
#include "client/input/InputDevices.h"
#include "client/match/MatchRecords.h"
#include "client/rules/Zone.h"
#include "shared/ManualClock.h"
#include "tests/support/XvfbServer.h"

#include <SDL.h>

#include <filesystem>
#include <memory>

namespace {

void FillBothWells(Match& match) {
    for (int cell = 0; cell < WELL_CELLS; ++cell) {
        match.zones[0].cells[cell] = cell % 7;
        std::lock_guard<std::mutex> hold(match.matchLock);
        match.sharedMatch.records[1].cells[cell] = (cell + 3) % 7;
    }
}

void BM_ClientFrameWork(benchmark::State& state, const char* vsync) {
    if (!EnsureXDisplay()) {
        state.SkipWithError("no X display");
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, vsync);
    std::filesystem::current_path(GAME_SOURCE_DIR);
    // The window class is registered once in the process, so the window's state outlives one run.
    static WindowState window;
    auto run = std::make_unique<ClientRun>();
    CreateMainWindow(window, window.windowWidth, window.windowHeight);
    run->window = window;
    if (!SelectRenderer(run->device, window.mainWindow)) {
        state.SkipWithError("no graphics device");
        return;
    }
    SetUpScene(run->device);
    InitInput(run->input, window.moduleInstance, window.mainWindow);
    InitZones(run->match.zones, run->match.pieceDraw);
    InitMatchRecords(run->match);
    FillBothWells(run->match);
    run->frameClock.startBannerShown = false;
    // Time stands still for the gravity timer, so the full well is never stepped.
    ManualClock clock(ManualClock::Sleeps::KEEP_TIME);
    FrameLoop loop;
    StartFrameLoop(loop, run->match.zones[0], clock);
    TimeEachFrame(
        state, [&] { RunFrame(loop, *run, clock); }, [] {});
    ReleaseInput(run->input);
    ReleaseGraphics(run->device);
}

} // namespace

BENCHMARK_CAPTURE(BM_ClientFrameWork, as_the_client_runs, "")->Iterations(BenchLength(600, 20));
BENCHMARK_CAPTURE(BM_ClientFrameWork, without_waiting_for_vsync, "0")
    ->Iterations(BenchLength(600, 20));
BENCHMARK_MAIN();
