#include "client/core/ClientMain.h"

#include "client/core/FrameLoop.h"
#include "client/core/MatchRecords.h"
#include "client/graphics/FrameClock.h"
#include "client/graphics/Scene.h"
#include "client/graphics/Window.h"
#include "client/input/InputDevices.h"
#include "client/net/NetworkThread.h"
#include "client/net/ServerLink.h"
#include "client/rules/Zone.h"
#include "platform/ProgramEntry.h"
#include "shared/MessageIo.h"

#include <cstdio>

namespace {

constexpr int START_WORD_WAIT_MS = 60 * 1000;
// The speed byte is awaited without a time limit, in slices between which the window is serviced,
// so that a client the server never takes on (a third one) can still be closed.
constexpr int SPEED_BYTE_SLICE_MS = 100;

enum class Handshake { RECEIVED, WINDOW_CLOSED, CONNECTION_ENDED };

// Takes every waiting window message; false once the quit message came.
bool ServiceWindow() {
    WndMessage message;
    while (WndPeekMessage(&message, WindowHandle{}, 0, 0, WND_PEEK_REMOVE)) {
        WndTranslateMessage(message);
        WndDispatchMessage(message);
        if (message.message == WND_MSG_QUIT) {
            return false;
        }
    }
    return true;
}

Handshake ReceiveSpeedByte() {
    for (;;) {
        bool readable = false;
        int ready = NetSelectReadable(&serverSocket, 1, &readable, SPEED_BYTE_SLICE_MS);
        if (ready < 0) {
            return Handshake::CONNECTION_ENDED;
        }
        if (ready > 0 && readable) {
            std::int8_t speed = 0;
            if (RecvSpeedByte(serverSocket, speed) != RecvStatus::WHOLE) {
                return Handshake::CONNECTION_ENDED;
            }
            // The byte is signed: it widens to the same value in 32 bits.
            zones[0].speed = static_cast<std::int32_t>(speed); // NOLINT(bugprone-signed-char-misuse)
            return Handshake::RECEIVED;
        }
        if (!ServiceWindow()) {
            return Handshake::WINDOW_CLOSED;
        }
    }
}

// Waits at most 60 s for the start word. Returns the exit status when the start-up must end, or
// -1 to go on; *pending tells whether the match starts without the start word.
int ReceiveStartWord(bool* pending) {
    bool readable = false;
    int ready = NetSelectReadable(&serverSocket, 1, &readable, START_WORD_WAIT_MS);
    if (ready < 0) {
        return 1;
    }
    *pending = ready == 0 || !readable;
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

void Shutdown() {
    ReleaseInput();
    StopNetworkThread();
    NetClose(serverSocket);
    NetCleanup();
    ReleaseGraphics();
}

} // namespace

int RunClient(const ClientClock& clock) {
    // The start banner's clock runs from here, before the window exists.
    SetFrameCounter(FrameCounter{clock.readCounter, clock.frequency});
    CreateMainWindow(windowWidth, windowHeight);
    if (!SelectRenderer()) {
        std::printf("failed to initialize %s device\n", RENDERER_NAME);
        std::fflush(stdout);
        return 1;
    }
    if (!ConnectToServer()) {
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
    int status = ReceiveStartWord(&startWordPending);
    if (status >= 0) {
        return status;
    }
    StartNetworkThread(&sharedMatch, startWordPending, clock.sleep);
    FrameLoop loop;
    StartFrameLoop(loop, clock);
    while (RunFrame(loop, clock)) {
    }
    Shutdown();
    return 0;
}

int ClientMain() {
    return RunClient(MakeSteadyClock());
}
