#pragma once
// The opening of a connection to the server, one for the client and the bot: the socket's options
// before the connect, then on the connected socket the speed byte without a time limit, then the
// start word for at most a given time. The two programs differ only in what they do between the
// waits (the client serves its window, the bot says once that it waits), which they pass in.

#include "client/match/Match.h"
#include "platform/Socket.h"
#include "shared/Clock.h"

#include <chrono>
#include <cstdint>
#include <functional>

// How long a program waits for the start word after the speed byte before it starts the match
// alone (the start word is then taken by the record exchange whenever it comes).
constexpr std::chrono::milliseconds START_WORD_WAIT{60 * 1000};

// A TCP socket for the link to the server (NetOpenTcp), with the link's options: the dead-link
// limit SERVER_DEAD_LINK_SECONDS (shared/Protocol.h), so that a server that vanished is noticed,
// and sends without delay, so that a moved piece goes out at once rather than after the
// acknowledgement of the record before it. Neither option is examined: without them the match
// works the same. Call after NetStartup; the caller owns the socket, also when it is invalid.
Socket OpenServerSocket();

// What the opening awaits when it calls `between`.
enum class OpeningStep { SPEED_BYTE, START_WORD };

// What a program does while the opening waits.
struct OpeningWaits {
    // The longest single wait on the socket; `between` is called after each one that found
    // nothing to read.
    std::chrono::milliseconds slice{100};
    // Called between two waits with the step awaited; false ends the opening at once (STOPPED).
    // Empty: the waits go on.
    std::function<bool(OpeningStep)> between;
};

enum class OpeningOutcome {
    STARTED,            // the start word came, or the connection closed first, which delivers
                        // nothing and lets the match start
    START_WORD_PENDING, // nothing came within the wait: the match starts with the start word
                        // still to come
    STOPPED,            // `between` said to stop
    SPEED_WAIT_FAILED,  // a wait for the speed byte failed
    SPEED_BYTE_MISSING, // the connection ended or failed before the speed byte
    START_WAIT_FAILED,  // a wait for the start word failed
    START_WORD_FAILED,  // the receive of the start word failed
};

// Takes the opening on the connected serverSocket into match: awaits the speed byte without a time
// limit; once it has come stores it, a signed byte widened with its sign (0xFE is -2), as
// match.zones[0].speed and gives the match records their initial contents (InitMatchRecords);
// then awaits the start word for at most startWordWait on the clock and, when it comes whole,
// stores it as match.zones[0].stateMarker (its value is never used: only its arrival matters).
// Blocks, in waits of at most waits.slice. Call before any thread shares match.
OpeningOutcome TakeOpening(Socket serverSocket, Match& match, Clock& clock,
                           std::chrono::milliseconds startWordWait, const OpeningWaits& waits);
