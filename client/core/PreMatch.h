#pragma once
// A run's way to its match: the connection to the server and the opening, with the window telling
// the player each moment, and every failure on the way shown in the window until the player
// answers it. Main thread only.

#include "client/core/ClientRun.h"
#include "shared/Clock.h"

#include <chrono>

// From a window and a device set up (with the scene and the input) to the match: connects
// run.link.serverSocket (ConnectToServer) and takes the opening into run.match (TakeOpening), and
// draws in the window what it waits for (StatusScreens.h): the search on the LAN, the connection
// to the server of Config.txt, the next match, an opponent, or with run.rematch the opponent's
// Enter. A failure to connect, and a server that closes the connection before the speed byte or
// during the start word, shows its reason and holds it (HoldFailureScreen): Enter tries again
// from Config.txt on (no longer as a rematch); any other end ends the run. Returns -1 to go on
// with the match, *startWordPending telling whether the start word is still to come; otherwise
// the exit status of today's start-up for that end (1 for a failed connection, 1 for a failed wait
// for the start word, 0 otherwise), after the run has been shut down. The messages on standard
// error are those of ConnectToServer, once for each try.
int ReachMatch(ClientRun& run, Clock& clock, std::chrono::milliseconds startWordWait,
               bool* startWordPending);

// Opens the run's window and graphics device, then sets up the scene and the input, so that the
// window can show words and take keys from the start. False when the window or the device cannot
// be made, after the reason has gone to standard output ("cannot create the window: " and the
// window system's reason, or "failed to initialize dx9 device"), flushed at once: it may be a pipe
// or a file. Nothing is released then; the process ends with status 1.
bool OpenRunWindow(ClientRun& run);

// The shutdown of a run: its network thread when one runs, its connection, its input, the socket
// layer and its device, in this order.
void ShutdownRun(ClientRun& run);
