#include "client/core/ClientMain.h"

#include "client/core/ClientRun.h"
#include "client/core/FrameLoop.h"
#include "client/core/MessagePump.h"
#include "client/core/PreMatch.h"
#include "client/core/ReplayRun.h"
#include "client/graphics/FrameClock.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/input/Controls.h"
#include "client/input/InputDevices.h"
#include "client/match/LeavingWell.h"
#include "client/net/NetworkThread.h"
#include "client/net/ServerOpening.h"
#include "platform/FrameWait.h"
#include "platform/ProcessRestart.h"
#include "platform/ProgramEntry.h"
#include "platform/Window.h"

#include <cstdio>
#include <string>

int RunClient(Clock& clock, std::chrono::milliseconds startWordWait) {
    ClientRun run;
    return RunClient(run, clock, startWordWait);
}

int RunClient(ClientRun& run, Clock& clock, std::chrono::milliseconds startWordWait) {
    Match& match = run.match;
    // The scene and the input come before the connection, so that the window can tell the player
    // what the connection and the opening wait for, and why they failed.
    if (!OpenRunWindow(run)) {
        return 1;
    }
    bool startWordPending = false;
    const int status = ReachMatch(run, clock, startWordWait, &startWordPending);
    if (status >= 0) {
        return status;
    }
    run.words.waitingForOpponent = startWordPending;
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
    SendLeavingWell(match, clock);
    ShutdownRun(run);
    // The next match is played by a new run: this one's records, threads and devices end with it,
    // and the new run starts from nothing, as one started by hand. It is started once this
    // window, input and connection are gone, so that the server finds this player has left.
    if (run.input.playAgainRequested && !StartNewRun(NextRunArguments(run.options))) {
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
    if (!run.options.replayFile.empty()) {
        return RunReplay(run, RealClock(), run.options.replayFile);
    }
    run.rematch = run.options.rematch;
    return RunClient(run, RealClock());
}
