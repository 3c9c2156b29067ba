#include "client/core/ClientMain.h"

#include "client/core/FrameLoop.h"
#include "client/core/MatchRecords.h"
#include "client/core/MessagePump.h"
#include "client/graphics/FrameClock.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/input/Controls.h"
#include "client/input/InputDevices.h"
#include "client/net/NetworkThread.h"
#include "client/net/ServerLink.h"
#include "client/rules/Zone.h"
#include "platform/ProcessRestart.h"
#include "platform/ProgramEntry.h"
#include "shared/MessageIo.h"

#include <algorithm>
#include <cstdio>

namespace {

// The speed byte is awaited without a time limit, and the start word for at most its wait, both in
// slices between which the window is serviced: a client the server never takes on (a third one),
// and player 1 while no opponent has come, can still be closed.
constexpr int WAIT_SLICE_MS = 100;

// A window closed during a wait for the start word.
constexpr int START_WORD_WINDOW_CLOSED = -2;

enum class Handshake { RECEIVED, WINDOW_CLOSED, CONNECTION_ENDED };

Handshake ReceiveSpeedByte() {
    for (;;) {
        bool readable = false;
        int ready = NetSelectReadable(&serverSocket, 1, &readable, WAIT_SLICE_MS);
        if (ready < 0) {
            return Handshake::CONNECTION_ENDED;
        }
        if (ready > 0 && readable) {
            std::int8_t speed = 0;
            if (RecvSpeedByte(serverSocket, speed) != RecvStatus::WHOLE) {
                return Handshake::CONNECTION_ENDED;
            }
            // The byte is signed: it widens to the same value in 32 bits.
            zones[0].speed =
                static_cast<std::int32_t>(speed); // NOLINT(bugprone-signed-char-misuse)
            return Handshake::RECEIVED;
        }
        if (!PumpWaitingMessages()) {
            return Handshake::WINDOW_CLOSED;
        }
    }
}

void Shutdown() {
    ReleaseInput();
    StopNetworkThread();
    NetClose(serverSocket);
    NetCleanup();
    ReleaseGraphics();
}

// Waits until the start word begins to arrive or `wait` has passed on the clock, serving the
// window in between: the select's result (> 0 readable, 0 not within the wait, < 0 failed), or
// START_WORD_WINDOW_CLOSED.
int AwaitStartWord(const ClientClock& clock, std::chrono::milliseconds wait) {
    const std::int64_t start = clock.readCounter();
    const double waitSeconds = std::chrono::duration<double>(wait).count();
    for (;;) {
        double left =
            waitSeconds - static_cast<double>(SecondsBetween(clock, start, clock.readCounter()));
        int slice =
            static_cast<int>(std::clamp(left * 1000.0, 0.0, static_cast<double>(WAIT_SLICE_MS)));
        bool readable = false;
        int ready = NetSelectReadable(&serverSocket, 1, &readable, slice);
        if (ready != 0 || left <= 0.0) {
            return ready > 0 && !readable ? 0 : ready;
        }
        if (!PumpWaitingMessages()) {
            return START_WORD_WINDOW_CLOSED;
        }
    }
}

// Waits at most `wait` for the start word. Returns the exit status when the start-up must end, or
// -1 to go on; *pending tells whether the match starts without the start word.
int ReceiveStartWord(const ClientClock& clock, std::chrono::milliseconds wait, bool* pending) {
    int ready = AwaitStartWord(clock, wait);
    if (ready == START_WORD_WINDOW_CLOSED) {
        Shutdown();
        return 0;
    }
    if (ready < 0) {
        return 1;
    }
    *pending = ready == 0;
    if (*pending) {
        return -1;
    }
    std::int32_t startWord = 0;
    RecvStatus status = RecvStartWord(serverSocket, startWord);
    if (status == RecvStatus::FAILED) {
        return 0;
    }
    // The value is never used: only the arrival matters. A closed connection delivers nothing and
    // the start-up goes on.
    if (status == RecvStatus::WHOLE) {
        zones[0].stateMarker = startWord;
    }
    return -1;
}

} // namespace

int RunClient(const ClientClock& clock, std::chrono::milliseconds startWordWait) {
    CreateMainWindow(windowWidth, windowHeight);
    if (!SelectRenderer()) {
        std::printf("failed to initialize %s device\n", RENDERER_NAME);
        std::fflush(stdout);
        return 1;
    }
    // The window is open already: a search on the LAN serves it, and closing it ends the client.
    const ConnectStatus connected = ConnectToServer(PumpWaitingMessages);
    if (connected == ConnectStatus::STOPPED) {
        Shutdown();
        return 0;
    }
    if (connected != ConnectStatus::CONNECTED) {
        return 1;
    }
    SetUpScene();
    InitInput(moduleInstance, mainWindow);
    InitZones();
    Handshake handshake = ReceiveSpeedByte();
    if (handshake != Handshake::RECEIVED) {
        if (handshake == Handshake::WINDOW_CLOSED) {
            Shutdown();
        }
        return 0;
    }
    InitMatchRecords();
    bool startWordPending = false;
    int status = ReceiveStartWord(clock, startWordWait, &startWordPending);
    if (status >= 0) {
        return status;
    }
    StartNetworkThread(&sharedMatch, startWordPending, clock.sleep);
    FrameLoop loop;
    StartFrameLoop(loop, clock);
    // The start banner's four seconds run from the first frame: player 1, who waited for the
    // other player, sees the banner as long as player 2 does. The clock is handed over before the
    // first frame, so that the wait does not count, and again once that frame is presented: a
    // first frame that takes long (a device that sets itself up at its first draw) then does not
    // shorten the four seconds on the screen.
    SetFrameCounter(FrameCounter{clock.readCounter, clock.frequency});
    bool going = RunFrame(loop, clock);
    SetFrameCounter(FrameCounter{clock.readCounter, clock.frequency});
    while (going && !playAgainRequested && RunFrame(loop, clock)) {
    }
    Shutdown();
    // The next match is played by a new run: this one's records, threads and devices end with it,
    // and the new run starts from nothing, as one started by hand. It is started once this
    // window, input and connection are gone, so that the server finds this player has left.
    if (playAgainRequested && !StartNewRun()) {
        return 1;
    }
    return 0;
}

int ClientMain() {
    return RunClient(MakeSteadyClock());
}
