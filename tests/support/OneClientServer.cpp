#include "tests/support/OneClientServer.h"

#include "shared/Protocol.h"

#include <utility>

OneClientServer::OneClientServer(std::vector<std::uint8_t> bytes, bool closes)
    : toSend(std::move(bytes)), closesAtOnce(closes) {
    // The socket layer counts its start-ups: the client's own start-up and clean-up leave this
    // one in force.
    started = NetStartup();
    listener = NetOpenTcp();
    listening = NetBindAny(listener, MATCH_PORT) && NetListen(listener, 1);
    if (listening) {
        thread = std::thread([this] { Serve(); });
    }
}

OneClientServer::~OneClientServer() {
    done.store(true);
    if (thread.joinable()) {
        thread.join();
    }
    NetClose(client);
    NetClose(listener);
    if (started) {
        NetCleanup();
    }
}

void OneClientServer::Serve() {
    // Bounded: the test ends within its own limits, and with it this loop.
    while (!done.load()) {
        bool readable = false;
        if (NetSelectReadable(&listener, 1, &readable, 50) > 0 && readable) {
            client = NetAccept(listener);
            if (!toSend.empty()) {
                NetSend(client, toSend.data(), toSend.size());
            }
            if (closesAtOnce) {
                NetClose(client);
                client = Socket{};
            }
            return;
        }
    }
}
