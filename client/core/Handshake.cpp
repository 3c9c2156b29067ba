#include "client/core/Handshake.h"

#include "client/core/MessagePump.h"
#include "client/rules/Zone.h"
#include "shared/MessageIo.h"

#include <algorithm>
#include <cstdint>

namespace {

// How long one wait lasts before the window is serviced again.
constexpr int WAIT_SLICE_MS = 100;

// A window closed during a wait for the start word.
constexpr int START_WORD_WINDOW_CLOSED = -2;

// Waits until the start word begins to arrive or `wait` has passed on the clock, serving the
// window in between: the select's result (> 0 readable, 0 not within the wait, < 0 failed), or
// START_WORD_WINDOW_CLOSED.
int AwaitStartWord(Socket server, Clock& clock, std::chrono::milliseconds wait) {
    const Clock::TimePoint start = clock.Now();
    const double waitSeconds = std::chrono::duration<double>(wait).count();
    for (;;) {
        double left = waitSeconds - static_cast<double>(FloatSecondsBetween(start, clock.Now()));
        int slice =
            static_cast<int>(std::clamp(left * 1000.0, 0.0, static_cast<double>(WAIT_SLICE_MS)));
        bool readable = false;
        int ready = NetSelectReadable(&server, 1, &readable, slice);
        if (ready != 0 || left <= 0.0) {
            return ready > 0 && !readable ? 0 : ready;
        }
        if (!PumpWaitingMessages()) {
            return START_WORD_WINDOW_CLOSED;
        }
    }
}

} // namespace

Handshake ReceiveSpeedByte(Socket server, Zone& own) {
    for (;;) {
        bool readable = false;
        int ready = NetSelectReadable(&server, 1, &readable, WAIT_SLICE_MS);
        if (ready < 0) {
            return Handshake::CONNECTION_ENDED;
        }
        if (ready > 0 && readable) {
            std::int8_t speed = 0;
            if (RecvSpeedByte(server, speed) != RecvStatus::WHOLE) {
                return Handshake::CONNECTION_ENDED;
            }
            // The byte is signed: it widens to the same value in 32 bits.
            own.speed = static_cast<std::int32_t>(speed); // NOLINT(bugprone-signed-char-misuse)
            return Handshake::RECEIVED;
        }
        if (!PumpWaitingMessages()) {
            return Handshake::WINDOW_CLOSED;
        }
    }
}

StartWordOutcome ReceiveStartWord(Socket server, Zone& own, Clock& clock,
                                  std::chrono::milliseconds wait) {
    const int ready = AwaitStartWord(server, clock, wait);
    if (ready == START_WORD_WINDOW_CLOSED) {
        return StartWordOutcome::WINDOW_CLOSED;
    }
    if (ready < 0) {
        return StartWordOutcome::WAIT_FAILED;
    }
    if (ready == 0) {
        return StartWordOutcome::NOT_IN_TIME;
    }
    std::int32_t startWord = 0;
    const RecvStatus status = RecvStartWord(server, startWord);
    if (status == RecvStatus::FAILED) {
        return StartWordOutcome::RECV_FAILED;
    }
    // The value is never used: only the arrival matters. A closed connection delivers nothing and
    // the start-up goes on.
    if (status == RecvStatus::WHOLE) {
        own.stateMarker = startWord;
    }
    return StartWordOutcome::RECEIVED;
}
