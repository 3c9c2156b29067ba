#pragma once
// The client's opening reads on the main thread, after the connection and before the match: the
// speed byte, then the start word. Both wait in slices between which the window is serviced, so a
// client that the server never takes on (a third one), and player 1 while no opponent has come,
// can still be closed.

#include "client/rules/Zone.h"
#include "platform/Socket.h"
#include "shared/Clock.h"

#include <chrono>

enum class Handshake { RECEIVED, WINDOW_CLOSED, CONNECTION_ENDED };

// Awaits the speed byte without a time limit and stores it, widened with its sign, as
// own.speed. CONNECTION_ENDED when a wait fails or the connection ends before the byte.
Handshake ReceiveSpeedByte(Socket server, Zone& own);

enum class StartWordOutcome {
    RECEIVED,    // the start word came (stored as own.stateMarker), or the connection
                 // closed first, which delivers nothing and lets the match start
    NOT_IN_TIME, // nothing within the wait: the match starts with the start word still to come
    WINDOW_CLOSED,
    WAIT_FAILED, // a wait on the socket failed: the client ends with status 1
    RECV_FAILED, // the receive of the start word failed: the client ends with status 0
};

// Awaits the start word for at most `wait` on the clock.
StartWordOutcome ReceiveStartWord(Socket server, Zone& own, Clock& clock,
                                  std::chrono::milliseconds wait);
