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
#include <string>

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

// Why a connection to the server was not made, in the terms a player is told it.
enum class ConnectFailure {
    NONE,           // connected, or stopped
    NO_CONFIG_FILE, // Config.txt cannot be opened
    UNUSABLE_LINE,  // its first line names no server (empty, no host, too long, not an address)
    BAD_PORT,       // the port after ':' is no number from 1 to 65535
    NAME_UNKNOWN,   // the resolver knows no IPv4 address for the name
    NONE_ON_LAN,    // `auto`, and no server that takes a player answered the search
    UNANSWERED,     // the server's address is known, and no answer came from it
    REFUSED,        // the server's machine answered that no server listens at the port
};

// What a caller learns while ConnectToServer runs and once it has returned.
struct ConnectWatch {
    // As keepWaiting above.
    std::function<bool()> keepWaiting;
    // Called once with the first line of Config.txt as read (its line end included) when the file
    // could be read, before the lookup, the search or the connect; may be empty.
    std::function<void(const std::string& line)> dialing;
};

struct ConnectReport {
    ConnectFailure failure = ConnectFailure::NONE;
    std::string line; // the first line of Config.txt as read; empty when the file cannot be read
};

// ConnectToServer with a watch: the same connection, messages and results, and report tells why a
// FAILED connection failed.
ConnectStatus ConnectToServer(NetworkLink& link, Clock& clock, const ConnectWatch& watch,
                              ConnectReport& report);
