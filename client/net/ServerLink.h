#pragma once
// The client's connection to the server.
//
// The socket is the serverSocket of the run's NetworkLink (NetworkCycle.h): created and connected
// by ConnectToServer during start-up, read by the start-up's handshake on the main thread, then
// used by the network thread alone until the shutdown stops that thread and closes the socket.

#include "client/net/NetworkCycle.h"
#include "client/net/ServerAddress.h"
#include "platform/Socket.h"
#include "shared/Clock.h"
#include "shared/Protocol.h"

#include <functional>

// Starts the socket layer, reads the server's line from Config.txt (client/net/ServerAddress.h),
// looks its name up or converts its address, and connects link.serverSocket to it at its port
// (MATCH_PORT unless the line gives one), with the dead-link limit SERVER_DEAD_LINK_SECONDS
// (shared/Protocol.h). False when Config.txt cannot be opened, when its line names no server, or
// when the connection is refused or fails; the caller then ends the process with status 1. A line
// with a name or a port that cannot be used also gets one message on standard error that names it.
// A search on the LAN for a line that says `auto` is timed on `clock`.
bool ConnectToServer(NetworkLink& link, Clock& clock);

enum class ConnectStatus {
    CONNECTED,
    FAILED,  // as ConnectToServer's false
    STOPPED, // keepWaiting said to stop during a search on the LAN: nothing is connected
};

// ConnectToServer for a line that may be `auto`: the search on the LAN (at most 3 s) calls
// keepWaiting between its slices, so that the client's window is served while it runs, and a
// false answer (the window was closed) ends it. A search that finds no server fails with one
// message on standard error, as a line that cannot be used does.
ConnectStatus ConnectToServer(NetworkLink& link, Clock& clock,
                              const std::function<bool()>& keepWaiting);
