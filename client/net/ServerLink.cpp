#include "client/net/ServerLink.h"

#include "shared/Protocol.h"

#include <string>

Socket serverSocket;

bool ConnectToServer() {
    // A failed start-up of the socket layer shows up as a failed connection below.
    NetStartup();
    std::string address;
    if (!ReadServerAddress(CONFIG_FILE_NAME, address)) {
        return false;
    }
    serverSocket = NetOpenTcp();
    // Not examined: without the limit a dead link is noticed late, but the match works the same.
    NetLimitDeadLink(serverSocket, SERVER_DEAD_LINK_SECONDS);
    // A moved piece goes out at once, not after the acknowledgement of the record before it.
    NetSendWithoutDelay(serverSocket);
    return NetConnect(serverSocket, address.c_str(), MATCH_PORT);
}
