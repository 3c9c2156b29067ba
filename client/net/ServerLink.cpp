#include "client/net/ServerLink.h"

#include "shared/Protocol.h"

#include <cstdio>

Socket serverSocket;

bool ReadServerAddress(const char* path, std::string& address) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return false;
    }
    char line[SERVER_ADDRESS_MAX_CHARS + 1] = {};
    if (std::fgets(line, sizeof line, file) == nullptr) {
        line[0] = '\0';
    }
    std::fclose(file);
    address = line;
    // The line end is not part of the address. Text mode removes a '\r' before the '\n' only on
    // Windows, so a file written there keeps its '\r' here; both are cut.
    while (!address.empty() && (address.back() == '\n' || address.back() == '\r')) {
        address.pop_back();
    }
    return true;
}

bool ConnectToServer() {
    // A failed start-up of the socket layer shows up as a failed connection below.
    NetStartup();
    std::string address;
    if (!ReadServerAddress(CONFIG_FILE_NAME, address)) {
        return false;
    }
    serverSocket = NetOpenTcp();
    return NetConnect(serverSocket, address.c_str(), MATCH_PORT);
}
