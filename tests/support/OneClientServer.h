#pragma once
// A server of one connection for tests of the client on real sockets: it listens on MATCH_PORT
// (a test runs in a network namespace of its own), takes the first client that connects, sends it
// `bytes`, and then either keeps the connection open until it is destroyed, so that the client
// never sees the server go, or closes it at once (`closes`). Its thread only waits for the client
// in short steps until then, and ends with the object.

#include "platform/Socket.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class OneClientServer {
  public:
    explicit OneClientServer(std::vector<std::uint8_t> bytes, bool closes = false);
    ~OneClientServer();
    OneClientServer(const OneClientServer&) = delete;
    OneClientServer& operator=(const OneClientServer&) = delete;

    // Whether it listens: false when MATCH_PORT could not be taken.
    bool Listening() const { return listening; }

  private:
    void Serve();

    std::vector<std::uint8_t> toSend;
    bool closesAtOnce = false;
    Socket listener;
    Socket client;
    bool started = false;
    bool listening = false;
    std::atomic<bool> done{false};
    std::thread thread;
};
