// The match server: hosts one match between two clients on its port (MATCH_PORT, or --port) and
// relays their records until the operator closes it; it ends on its own only when a wait for data
// fails, with status 1. With --matches it hosts match after match (server/MatchHost.h) and ends
// with status 0 after the last one. With --journal each match is also written to a journal file.

#include "platform/Console.h"
#include "server/MatchHost.h"
#include "server/MatchJournal.h"
#include "server/MatchRelay.h"
#include "server/ServerOptions.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        ConsoleWrite(SERVER_USAGE);
        return 0;
    }
    ServerOptions options;
    std::string error;
    if (!ParseServerOptions(argc, argv, options, error)) {
        const std::string complaint = "server: " + error + "\n" + SERVER_USAGE;
        std::fputs(complaint.c_str(), stderr);
        return 2;
    }
    RelayConsole console{ConsoleWrite, ConsoleReadChar, ConsolePause};
    RelaySettings settings{options.port, RELAY_WAIT_LIMIT};
    settings.pauseWhenOver = !HostsSeveralMatches(options);
    // The UDP port follows the TCP port: a server on another port answers there, where clients
    // that look for a server (on LAN_QUERY_PORT) do not ask, so it is found by its address only.
    settings.lanPort = options.port;
    std::unique_ptr<MatchJournal> journal;
    if (!options.journalFolder.empty()) {
        journal = std::make_unique<MatchJournal>(options.journalFolder, options.port, ConsoleWrite);
        settings.recorder = journal.get();
    }
    settings.cycleSleep = std::chrono::milliseconds(options.paceMs);
    settings.watchersLimit = WATCHERS_LIMIT;
    MatchRelay relay(settings, console, RealClock());
    if (HostsSeveralMatches(options)) {
        return HostMatches(relay, options.matches);
    }
    relay.WaitForPlayers();
    while (relay.RunCycle()) {
    }
    return 1;
}
