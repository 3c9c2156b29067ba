#pragma once
// The client's command line.
//
//   client [--pace 15] [--rematch]
//   client --replay FILE
//
// Without options the client paces itself by events (client/net/ClientPace.h). Each option is one
// row of the table in ClientOptions.cpp: its name, whether it takes a value, and the function that
// stores that value.

#include "client/net/ClientPace.h"

#include <string>
#include <vector>

struct ClientOptions {
    ClientPace pace = ClientPace::EVENTS;
    // Started by Enter on the result of the run before: the window waits in the words of a
    // rematch (the opponent's Enter) instead of those of a new opponent.
    bool rematch = false;
    // A match journal to play back instead of playing (ReplayRun.h); empty to play.
    std::string replayFile;
    // The arguments after the program's name, as given: a new run of the program (the next match)
    // starts with them, and so with the same options.
    std::vector<std::string> arguments;
};

constexpr const char* CLIENT_USAGE =
    "usage: client [--pace 15]\n"
    "       client --replay FILE\n"
    "  --pace 15   the fixed pace: each frame draws a move in the frame after its key and pauses\n"
    "              15 ms, and the network thread sleeps 15 ms between its exchanges (default:\n"
    "              both wait at most 15 ms and go on at once on a key or a record)\n"
    "  --rematch   given by the client to the run it starts for the next match: the window\n"
    "              says that it waits for the opponent to press Enter too\n"
    "  --replay FILE  plays back the match journal FILE (server --journal, bot --journal) in\n"
    "              the window, with no server: Space pauses, Left/Right step a frame while\n"
    "              paused and move 10 s while playing, PageUp/PageDown move 10 s, Home starts\n"
    "              again, Escape or closing the window ends (exit status 1 for a file with\n"
    "              nothing to play)\n";

// Whether the arguments after the program name ask for the usage alone: `--help` or `-h`, as the
// only argument.
bool AsksForClientUsage(int argc, const char* const* argv);

// Reads the arguments after the program name into options, and keeps them in options.arguments.
// False on an unknown option, a missing value or a bad one; `error` then says which.
bool ParseClientOptions(int argc, const char* const* argv, ClientOptions& options,
                        std::string& error);

// The arguments of the run that plays the next match: these options' own, with --rematch given
// once whether or not this run had it.
std::vector<std::string> NextRunArguments(const ClientOptions& options);
