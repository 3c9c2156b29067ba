/*
 * Prepares the client's socket and takes the server's opening from it: first the speed byte, then
 * the start word. Both end up in the match's record 0, with the records initialised in between, so
 * the order of the steps matters. The waits are cut into slices, and between them the caller's
 * callback can end the opening. A start word that is merely late gives a pending outcome, not a
 * failure.
 */
#include "client/net/ServerOpening.h"

#include "client/match/MatchRecords.h"
#include "shared/MessageIo.h"
#include "shared/Protocol.h"

#include <algorithm>

namespace {

// A wait cut short by `between`.
constexpr int WAIT_STOPPED = -2;

bool GoOn(const OpeningWaits& waits, OpeningStep step) {
    return !waits.between || waits.between(step);
}

int SliceMs(const OpeningWaits& waits) {
    return static_cast<int>(waits.slice.count());
}

// Waits until the speed byte begins to arrive: the select's result (> 0 readable, < 0 failed), or
// WAIT_STOPPED.
int AwaitSpeedByte(Socket serverSocket, const OpeningWaits& waits) {
    // There is no time limit here: without a callback, the loop lasts until the socket is readable
    // or the select fails.
    for (;;) {
        bool readable = false;
        const int ready = NetSelectReadable(&serverSocket, 1, &readable, SliceMs(waits));
        if (ready < 0 || (ready > 0 && readable)) {
            return ready;
        }
        if (!GoOn(waits, OpeningStep::SPEED_BYTE)) {
            return WAIT_STOPPED;
        }
    }
}

// Waits until the start word begins to arrive or `wait` has passed on the clock: the select's
// result (> 0 readable, 0 not within the wait, < 0 failed), or WAIT_STOPPED.
int AwaitStartWord(Socket serverSocket, Clock& clock, std::chrono::milliseconds wait,
                   const OpeningWaits& waits) {
    const Clock::TimePoint start = clock.Now();
    const double waitSeconds = std::chrono::duration<double>(wait).count();
    const auto sliceMs = static_cast<double>(SliceMs(waits));
    for (;;) {
        // Measured from the start on every turn, so time spent in the callback counts towards the
        // wait.
        const double left =
            waitSeconds - static_cast<double>(FloatSecondsBetween(start, clock.Now()));
        // With a wait of 100 ms and slices of 30 ms, the slice is about 10 ms when 90 ms have
        // passed. At 120 ms it is 0, a last poll that still finds a word that came during the
        // callback.
        const int slice = static_cast<int>(std::clamp(left * 1000.0, 0.0, sliceMs));
        bool readable = false;
        const int ready = NetSelectReadable(&serverSocket, 1, &readable, slice);
        if (ready != 0 || left <= 0.0) {
            return ready > 0 && !readable ? 0 : ready;
        }
        if (!GoOn(waits, OpeningStep::START_WORD)) {
            return WAIT_STOPPED;
        }
    }
}

OpeningOutcome TakeSpeedByte(Socket serverSocket, Match& match, const OpeningWaits& waits) {
    const int ready = AwaitSpeedByte(serverSocket, waits);
    // WAIT_STOPPED is itself negative, so it must be tested before the failure check, which would
    // otherwise report a stop as a failed wait.
    if (ready == WAIT_STOPPED) {
        return OpeningOutcome::STOPPED;
    }
    if (ready < 0) {
        return OpeningOutcome::SPEED_WAIT_FAILED;
    }
    std::int8_t speed = 0;
    // A connection closed by the server also counts as readable, so the wait can succeed with no
    // byte to take; that ends here as missing.
    if (RecvSpeedByte(serverSocket, speed) != RecvStatus::WHOLE) {
        return OpeningOutcome::SPEED_BYTE_MISSING;
    }
    // The byte is signed: it widens to the same value in 32 bits.
    match.zones[0].speed = static_cast<std::int32_t>(speed); // NOLINT(bugprone-signed-char-misuse)
    // Runs once the speed is in record 0 and before TakeStartWord writes that record's
    // stateMarker.
    InitMatchRecords(match);
    return OpeningOutcome::STARTED;
}

OpeningOutcome TakeStartWord(Socket serverSocket, Zone& own, Clock& clock,
                             std::chrono::milliseconds wait, const OpeningWaits& waits) {
    const int ready = AwaitStartWord(serverSocket, clock, wait, waits);
    if (ready == WAIT_STOPPED) {
        return OpeningOutcome::STOPPED;
    }
    if (ready < 0) {
        return OpeningOutcome::START_WAIT_FAILED;
    }
    // Nothing has been read at this point, so a late word still arrives ahead of the first record;
    // the link is told of it through MakeNetworkLink's startWordPending.
    if (ready == 0) {
        return OpeningOutcome::START_WORD_PENDING;
    }
    std::int32_t startWord = 0;
    const RecvStatus status = RecvStartWord(serverSocket, startWord);
    if (status == RecvStatus::FAILED) {
        return OpeningOutcome::START_WORD_FAILED;
    }
    // A closed connection delivers nothing; the first send then finds it closed.
    if (status == RecvStatus::WHOLE) {
        own.stateMarker = startWord;
    }
    return OpeningOutcome::STARTED;
}

} // namespace

// The options are set before ConnectToServer dials, so they are in place when the connection is
// made.
Socket OpenServerSocket() {
    const Socket serverSocket = NetOpenTcp();
    NetLimitDeadLink(serverSocket, SERVER_DEAD_LINK_SECONDS);
    NetSendWithoutDelay(serverSocket);
    return serverSocket;
}

OpeningOutcome TakeOpening(Socket serverSocket, Match& match, Clock& clock,
                           std::chrono::milliseconds startWordWait, const OpeningWaits& waits) {
    const OpeningOutcome speedByte = TakeSpeedByte(serverSocket, match, waits);
    if (speedByte != OpeningOutcome::STARTED) {
        return speedByte;
    }
    // The start word's wait begins here, so a slow speed byte takes nothing from it.
    return TakeStartWord(serverSocket, match.zones[0], clock, startWordWait, waits);
}
