// The match server: hosts one match between two clients on MATCH_PORT and relays their records
// until the operator closes it. It ends on its own only when a wait for data fails, with status 1.

#include "platform/Console.h"
#include "server/MatchRelay.h"
#include "shared/Protocol.h"

#include <chrono>
#include <thread>

int main() {
    RelayConsole console{ConsoleWrite, ConsoleReadChar, ConsolePause};
    MatchRelay relay(RelaySettings{MATCH_PORT, RELAY_WAIT_LIMIT}, console,
                     [](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); });
    relay.WaitForPlayers();
    while (relay.RunCycle()) {
    }
    return 1;
}
