#pragma once
// The server's command line.
//
//   server [--port N] [--matches N] [--pace 16] [--journal DIR]
//
// Without options the server listens on MATCH_PORT, hosts one match, and relays each record as
// soon as it arrives. Each server on a machine
// needs a port of its own, so several matches at once on one machine are several servers with
// different ports.

#include "shared/Protocol.h"

#include <cstdint>
#include <string>

struct ServerOptions {
    std::uint16_t port = MATCH_PORT; // the TCP port it listens on, on every local IPv4 address
    // Matches hosted one after another; 0: without end. 1 is the server that hosts one match and
    // waits for the operator's key after each relayed record once it is decided.
    int matches = 1;
    // The folder where each match's journal goes (server/MatchJournal.h); empty: no journals.
    std::string journalFolder;
    // The pause that begins each relay cycle, in milliseconds: 0 relays each record as it arrives;
    // 16 (--pace 16) takes at most one record per 16 ms cycle, the pace of older servers, kept for
    // comparing against it.
    int paceMs = 0;
};

// The one value --pace takes.
constexpr int SERVER_OLD_PACE_MS = 16;

constexpr const char* SERVER_USAGE =
    "usage: server [--port N] [--matches N] [--pace 16] [--journal DIR]\n"
    "  --port N      listen on TCP port N, 1 to 65535 (default 3003)\n"
    "  --matches N   host N matches one after another, 0 without end (default 1); each match\n"
    "                ends once both players have left, and the next two players are taken\n"
    "  --pace 16     relay at most one record per 16 ms cycle, as older servers did (default:\n"
    "                each record as soon as it arrives)\n"
    "  --journal DIR write each match to a journal file of its own in folder DIR (made if\n"
    "                missing), from its start to its decision\n";

// Reads the arguments after the program name. False on an unknown option, a missing value, a
// port that is not a number from 1 to 65535, a count of matches that is not a number from 0, a
// pace other than 16 or an empty journal folder; `error` then says which.
bool ParseServerOptions(int argc, const char* const* argv, ServerOptions& options,
                        std::string& error);

// Whether the options ask for a server that hosts match after match (anything but one match).
inline bool HostsSeveralMatches(const ServerOptions& options) {
    return options.matches != 1;
}
