#pragma once
// The whole life of the client on its main thread: start-up, the frame loop, the shutdown.

#include "client/core/ClientClock.h"

// Runs the client with the given clock; the process exit status. 0 after a normal end (the window
// was closed) and after a connection that ended during the handshake; 1 when the graphics device
// or the connection could not be made, or the wait for the start word failed.
int RunClient(const ClientClock& clock);
