// The client's side of a match with nothing but its network code: it connects as the client does
// (ConnectToServer, Config.txt in the current directory), takes the speed byte and the start word,
// and runs the real network thread, which ends the process with the client's status when a socket
// call fails. The main thread only waits. Ends on its own with status 3 after LINK_CLIENT_LIFETIME,
// and with 4 when the opening fails.

#include "client/match/MatchRecords.h"
#include "client/net/NetworkThread.h"
#include "client/net/ServerLink.h"
#include "shared/Clock.h"
#include "shared/MessageIo.h"

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

constexpr std::chrono::seconds LINK_CLIENT_LIFETIME{120};
constexpr int OPENING_FAILED_STATUS = 4;
constexpr int LIFETIME_OVER_STATUS = 3;

} // namespace

int main() {
    NetworkLink link;
    if (!ConnectToServer(link, RealClock())) {
        return OPENING_FAILED_STATUS;
    }
    std::int8_t speed = 0;
    std::int32_t startWord = 0;
    if (RecvSpeedByte(link.serverSocket, speed) != RecvStatus::WHOLE ||
        RecvStartWord(link.serverSocket, startWord) != RecvStatus::WHOLE) {
        return OPENING_FAILED_STATUS;
    }
    Match match;
    InitMatchRecords(match);
    NetworkThread network;
    link = MakeNetworkLink(link.serverSocket, match, false);
    if (!StartNetworkThread(network, link, RealClock())) {
        return OPENING_FAILED_STATUS;
    }
    std::this_thread::sleep_for(LINK_CLIENT_LIFETIME);
    StopNetworkThread(network, link);
    return LIFETIME_OVER_STATUS;
}
