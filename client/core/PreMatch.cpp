// A run's way to its match: see PreMatch.h.
#include "client/core/PreMatch.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/Scene.h"
#include "platform/Window.h"
#include <cstdio>

#include "client/core/MessagePump.h"
#include "client/core/StatusScreens.h"
#include "client/graphics/Renderer.h"
#include "client/input/InputDevices.h"
#include "client/net/NetworkThread.h"
#include "client/net/ServerAddress.h"
#include "client/net/ServerLink.h"
#include "client/net/ServerOpening.h"
#include "client/rules/Zone.h"

#include <string>

namespace {

// How long one wait of the opening lasts before the window is served again.
constexpr std::chrono::milliseconds OPENING_SLICE{100};

bool IsAutoLine(const std::string& line) {
    ServerLine server;
    return ParseServerLine(line, server) == ServerLineStatus::OK && server.isAuto;
}

// What a try came to.
enum class TryEnd {
    MATCH,     // the opening has been taken: the match begins
    TRY_AGAIN, // a failure, and the player pressed Enter
    ENDED,     // the run is over, with the status kept
};

// Forgets a connection that came to nothing, so that the next try starts as the first did.
void DropConnection(ClientRun& run) {
    NetClose(run.link.serverSocket);
    run.link.serverSocket = Socket{};
    NetCleanup();
}

TryEnd Connect(ClientRun& run, Clock& clock, std::string& line, int* status) {
    StatusPainter painter;
    StatusMoment moment = StatusMoment::CONNECTING;
    const ConnectWatch watch{
        [&] {
            PaintStatus(painter, run.device, clock, MomentScreen(moment, line));
            return PumpWaitingMessages();
        },
        [&](const std::string& read) {
            line = read;
            moment = IsAutoLine(line) ? StatusMoment::SEARCHING_LAN : StatusMoment::CONNECTING;
            PaintStatus(painter, run.device, clock, MomentScreen(moment, line));
        }};
    ConnectReport report;
    const ConnectStatus connected = ConnectToServer(run.link, clock, watch, report);
    if (connected == ConnectStatus::CONNECTED) {
        return TryEnd::MATCH;
    }
    *status = connected == ConnectStatus::STOPPED ? 0 : 1;
    if (connected == ConnectStatus::FAILED) {
        const StatusScreen screen = FailureScreen(FailureOfConnect(report.failure), report.line);
        if (HoldFailureScreen(run, clock, screen) == FailureAnswer::TRY_AGAIN) {
            DropConnection(run);
            return TryEnd::TRY_AGAIN;
        }
    }
    ShutdownRun(run);
    return TryEnd::ENDED;
}

StatusMoment WaitingMoment(const ClientRun& run, OpeningStep step) {
    if (run.rematch) {
        return StatusMoment::WAITING_FOR_REMATCH;
    }
    return step == OpeningStep::SPEED_BYTE ? StatusMoment::WAITING_FOR_NEXT_MATCH
                                           : StatusMoment::WAITING_FOR_OPPONENT;
}

TryEnd TakeOpeningOfTry(ClientRun& run, Clock& clock, std::chrono::milliseconds wait,
                        const std::string& line, bool* pending, int* status) {
    StatusPainter painter;
    const OpeningWaits waits{OPENING_SLICE, [&](OpeningStep step) {
                                 PaintStatus(painter, run.device, clock,
                                             MomentScreen(WaitingMoment(run, step), line));
                                 return PumpWaitingMessages();
                             }};
    const OpeningOutcome outcome =
        TakeOpening(run.link.serverSocket, run.match, clock, wait, waits);
    *pending = outcome == OpeningOutcome::START_WORD_PENDING;
    if (outcome == OpeningOutcome::STARTED || outcome == OpeningOutcome::START_WORD_PENDING) {
        return TryEnd::MATCH;
    }
    // A wait that failed for the start word ends the client with status 1; the window closed
    // (STOPPED) or a connection that ended during the handshake with 0.
    *status = outcome == OpeningOutcome::START_WAIT_FAILED ? 1 : 0;
    if (outcome == OpeningOutcome::SPEED_BYTE_MISSING ||
        outcome == OpeningOutcome::START_WORD_FAILED) {
        const StatusScreen screen = FailureScreen(StatusFailure::SERVER_CLOSED, line);
        if (HoldFailureScreen(run, clock, screen) == FailureAnswer::TRY_AGAIN) {
            DropConnection(run);
            return TryEnd::TRY_AGAIN;
        }
    }
    ShutdownRun(run);
    return TryEnd::ENDED;
}

} // namespace

int ReachMatch(ClientRun& run, Clock& clock, std::chrono::milliseconds startWordWait,
               bool* startWordPending) {
    // Each try ends in the match, in the end of the run, or in a failure that the player answered
    // with Enter: the tries are the player's.
    for (;;) {
        std::string line;
        int status = 0;
        TryEnd end = Connect(run, clock, line, &status);
        if (end == TryEnd::MATCH) {
            InitZones(run.match.zones, run.match.pieceDraw);
            end = TakeOpeningOfTry(run, clock, startWordWait, line, startWordPending, &status);
        }
        if (end == TryEnd::MATCH) {
            return -1;
        }
        if (end == TryEnd::ENDED) {
            return status;
        }
        run.rematch = false;
    }
}

bool OpenRunWindow(ClientRun& run) {
    WindowState& window = run.window;
    if (!CreateMainWindow(window, window.windowWidth, window.windowHeight)) {
        std::printf("cannot create the window: %s\n", WndFailureReason().c_str());
        std::fflush(stdout);
        return false;
    }
    if (!SelectRenderer(run.device, window.mainWindow)) {
        std::printf("failed to initialize %s device\n", RENDERER_NAME);
        std::fflush(stdout);
        return false;
    }
    SetUpScene(run.device);
    InitInput(run.input, window.moduleInstance, window.mainWindow);
    return true;
}

void ShutdownRun(ClientRun& run) {
    // The connection ends first, so that the server and the other player learn at once that this
    // player has left, however long the devices take to be released.
    StopNetworkThread(run.network, run.link);
    NetClose(run.link.serverSocket);
    ReleaseInput(run.input);
    NetCleanup();
    ReleaseGraphics(run.device);
}
