#pragma once
// The server's command line.
//
//   server [--port N]
//
// Without options the server listens on MATCH_PORT. Each server on a machine needs a port of its
// own, so several matches on one machine are several servers with different ports.

#include "shared/Protocol.h"

#include <cstdint>
#include <string>

struct ServerOptions {
    std::uint16_t port = MATCH_PORT; // the TCP port it listens on, on every local IPv4 address
};

constexpr const char* SERVER_USAGE =
    "usage: server [--port N]\n"
    "  --port N    listen on TCP port N, 1 to 65535 (default 3003)\n";

// Reads the arguments after the program name. False on an unknown option, a missing value or a
// port that is not a number from 1 to 65535; `error` then says which.
bool ParseServerOptions(int argc, const char* const* argv, ServerOptions& options,
                        std::string& error);
