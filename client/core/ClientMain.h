#pragma once
// The whole life of the client on its main thread: start-up, the frame loop, the shutdown.

#include "client/net/ServerOpening.h"
#include "shared/Clock.h"

#include <chrono>

struct ClientRun;

// Runs the client with the given clock (RealClock in the program), which the frame loop, the start
// banner and the network thread all read; the process exit status. 0 after a normal end (the window
// was closed, also while the speed byte or the start word was awaited; or Enter was pressed once
// the match was decided, and a new run of the program was started for the next match) and after
// a connection that ended during the handshake; 1 when the window, the graphics device or the
// connection could not be made, the wait for the start word failed, or the new run could not be
// started. A window that cannot be made is reported on standard output as "cannot create the
// window: " and the window system's reason. Until the match begins the window says what the run
// waits for, and a connection that fails, or a server that closes it before the match, is told
// in the window until the player answers (PreMatch.h): Enter tries again, and any other end
// ends the run with the status above. Once the connection is made, every end of the run ends its
// connection (the network thread stopped, the socket closed), then releases its input, Winsock
// and its device (the shutdown) before it returns; a closed window is left to the end of the
// process. A window closed during an undecided match first sends the own stack without its
// falling piece as the last well (client/match/LeavingWell.h). startWordWait is START_WORD_WAIT
// in the program; tests shorten it.
int RunClient(Clock& clock, std::chrono::milliseconds startWordWait = START_WORD_WAIT);

// The same run in the caller's ClientRun, a fresh one, which keeps what the run leaves (its match,
// its input) for the caller to look at once it has returned.
int RunClient(ClientRun& run, Clock& clock,
              std::chrono::milliseconds startWordWait = START_WORD_WAIT);
