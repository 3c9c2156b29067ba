#include "client/core/ClientMain.h"

#include "client/core/ClientRun.h"
#include "client/core/FrameLoop.h"
#include "client/core/MessagePump.h"
#include "client/graphics/FrameClock.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/input/Controls.h"
#include "client/input/InputDevices.h"
#include "client/net/NetworkThread.h"
#include "client/net/ServerLink.h"
#include "client/net/ServerOpening.h"
#include "client/rules/Zone.h"
#include "platform/FrameWait.h"
#include "platform/ProcessRestart.h"
#include "platform/ProgramEntry.h"
#include "platform/Window.h"

#include <cstdio>
#include <string>

namespace {

void Shutdown(ClientRun& run) {
    ReleaseInput(run.input);
    StopNetworkThread(run.network, run.link);
    NetClose(run.link.serverSocket);
    NetCleanup();
    ReleaseGraphics(run.device);
}

// How long one wait of the opening lasts before the window is served again.
constexpr std::chrono::milliseconds OPENING_SLICE{100};

// Awaits the speed byte and the start word, serving the window between the waits, so that a client
// that the server never takes on (a third one), and player 1 while no opponent has come, can still
// be closed. Returns the exit status when the start-up must end, or -1 to go on; *pending tells
// whether the match starts without the start word. An opening that ends the start-up shuts the run
// down first: its input, connection and device are its own, not the process's.
int TakeOpeningOfRun(ClientRun& run, Clock& clock, std::chrono::milliseconds wait, bool* pending) {
    const OpeningWaits waits{OPENING_SLICE, [](OpeningStep) { return PumpWaitingMessages(); }};
    const OpeningOutcome outcome =
        TakeOpening(run.link.serverSocket, run.match, clock, wait, waits);
    *pending = outcome == OpeningOutcome::START_WORD_PENDING;
    if (outcome == OpeningOutcome::STARTED || outcome == OpeningOutcome::START_WORD_PENDING) {
        return -1;
    }
    Shutdown(run);
    // A wait that failed for the start word ends the client with status 1; the window closed
    // (STOPPED) or a connection that ended during the handshake with 0.
    return outcome == OpeningOutcome::START_WAIT_FAILED ? 1 : 0;
}

} // namespace

int RunClient(Clock& clock, std::chrono::milliseconds startWordWait) {
    ClientRun run;
    return RunClient(run, clock, startWordWait);
}

int RunClient(ClientRun& run, Clock& clock, std::chrono::milliseconds startWordWait) {
    Match& match = run.match;
    WindowState& window = run.window;
    // Flushed at once, as the device's message is: standard output may be a pipe or a file.
    if (!CreateMainWindow(window, window.windowWidth, window.windowHeight)) {
        std::printf("cannot create the window: %s\n", WndFailureReason().c_str());
        std::fflush(stdout);
        return 1;
    }
    if (!SelectRenderer(run.device, window.mainWindow)) {
        std::printf("failed to initialize %s device\n", RENDERER_NAME);
        std::fflush(stdout);
        return 1;
    }
    // The window is open already: a search on the LAN serves it, and closing it ends the client.
    const ConnectStatus connected = ConnectToServer(run.link, clock, PumpWaitingMessages);
    if (connected == ConnectStatus::STOPPED) {
        Shutdown(run);
        return 0;
    }
    if (connected != ConnectStatus::CONNECTED) {
        return 1;
    }
    SetUpScene(run.device);
    InitInput(run.input, window.moduleInstance, window.mainWindow);
    InitZones(match.zones, match.pieceDraw);
    bool startWordPending = false;
    int status = TakeOpeningOfRun(run, clock, startWordWait, &startWordPending);
    if (status >= 0) {
        return status;
    }
    run.link = MakeNetworkLink(run.link.serverSocket, match, startWordPending);
    run.network.pace = run.options.pace;
    run.network.recordApplied = run.options.pace == ClientPace::EVENTS ? WndWakeFrameWait : nullptr;
    StartNetworkThread(run.network, run.link, clock);
    FrameLoop loop;
    loop.pace = run.options.pace;
    StartFrameLoop(loop, match.zones[0], clock);
    // The start banner's four seconds run from the first frame: player 1, who waited for the
    // other player, sees the banner as long as player 2 does. The clock is handed over before the
    // first frame, so that the wait does not count, and again once that frame is presented: a
    // first frame that takes long (a device that sets itself up at its first draw) then does not
    // shorten the four seconds on the screen.
    SetFrameClock(run.frameClock, clock);
    bool going = RunFrame(loop, run, clock);
    SetFrameClock(run.frameClock, clock);
    while (going && !run.input.playAgainRequested && RunFrame(loop, run, clock)) {
    }
    Shutdown(run);
    // The next match is played by a new run: this one's records, threads and devices end with it,
    // and the new run starts from nothing, as one started by hand. It is started once this
    // window, input and connection are gone, so that the server finds this player has left.
    if (run.input.playAgainRequested && !StartNewRun(run.options.arguments)) {
        return 1;
    }
    return 0;
}

int ClientMain(int argc, const char* const* argv) {
    if (AsksForClientUsage(argc, argv)) {
        std::fputs(CLIENT_USAGE, stdout);
        std::fflush(stdout);
        return 0;
    }
    ClientRun run;
    std::string error;
    if (!ParseClientOptions(argc, argv, run.options, error)) {
        const std::string complaint = "client: " + error + "\n" + CLIENT_USAGE;
        std::fputs(complaint.c_str(), stderr);
        std::fflush(stderr);
        return 2;
    }
    return RunClient(run, RealClock());
}
