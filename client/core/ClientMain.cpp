#include "client/core/ClientMain.h"

#include "client/core/ClientRun.h"
#include "client/core/FrameLoop.h"
#include "client/core/Handshake.h"
#include "client/core/MessagePump.h"
#include "client/graphics/FrameClock.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/input/Controls.h"
#include "client/input/InputDevices.h"
#include "client/match/MatchRecords.h"
#include "client/net/NetworkThread.h"
#include "client/net/ServerLink.h"
#include "client/rules/Zone.h"
#include "platform/ProcessRestart.h"
#include "platform/ProgramEntry.h"

#include <cstdio>

namespace {

void Shutdown(ClientRun& run) {
    ReleaseInput(run.input);
    StopNetworkThread(run.network, run.link);
    NetClose(run.link.serverSocket);
    NetCleanup();
    ReleaseGraphics(run.device);
}

// Awaits the start word. Returns the exit status when the start-up must end, or -1 to go on;
// *pending tells whether the match starts without the start word.
int TakeStartWord(ClientRun& run, Clock& clock, std::chrono::milliseconds wait, bool* pending) {
    const StartWordOutcome outcome =
        ReceiveStartWord(run.link.serverSocket, run.match.zones[0], clock, wait);
    *pending = outcome == StartWordOutcome::NOT_IN_TIME;
    switch (outcome) {
    case StartWordOutcome::WINDOW_CLOSED:
        Shutdown(run);
        return 0;
    case StartWordOutcome::WAIT_FAILED:
        return 1;
    case StartWordOutcome::RECV_FAILED:
        return 0;
    case StartWordOutcome::RECEIVED:
    case StartWordOutcome::NOT_IN_TIME:
        break;
    }
    return -1;
}

} // namespace

int RunClient(Clock& clock, std::chrono::milliseconds startWordWait) {
    ClientRun run;
    return RunClient(run, clock, startWordWait);
}

int RunClient(ClientRun& run, Clock& clock, std::chrono::milliseconds startWordWait) {
    Match& match = run.match;
    WindowState& window = run.window;
    CreateMainWindow(window, window.windowWidth, window.windowHeight);
    if (!SelectRenderer(run.device, window.mainWindow)) {
        std::printf("failed to initialize %s device\n", RENDERER_NAME);
        std::fflush(stdout);
        return 1;
    }
    // The window is open already: a search on the LAN serves it, and closing it ends the client.
    const ConnectStatus connected = ConnectToServer(run.link, PumpWaitingMessages);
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
    Handshake handshake = ReceiveSpeedByte(run.link.serverSocket, match.zones[0]);
    if (handshake != Handshake::RECEIVED) {
        if (handshake == Handshake::WINDOW_CLOSED) {
            Shutdown(run);
        }
        return 0;
    }
    InitMatchRecords(match);
    bool startWordPending = false;
    int status = TakeStartWord(run, clock, startWordWait, &startWordPending);
    if (status >= 0) {
        return status;
    }
    run.link = MakeNetworkLink(run.link.serverSocket, match, startWordPending);
    StartNetworkThread(run.network, run.link, clock);
    FrameLoop loop;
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
    if (run.input.playAgainRequested && !StartNewRun()) {
        return 1;
    }
    return 0;
}

int ClientMain() {
    return RunClient(RealClock());
}
