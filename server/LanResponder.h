#pragma once
// The server's UDP port for clients that look for a server on their LAN: it takes the datagrams
// that have come and sends the replies that LanAnswerer decides on. It runs on the server's one
// thread, between its other waits: the relay puts Socket() into its NetWait and calls Serve when
// it is readable. The answers' rate is kept on the clock the responder is given (the relay's).

#include "platform/Socket.h"
#include "server/LanAnswerer.h"
#include "shared/Clock.h"

#include <cstdint>

// Most datagrams one Serve takes: a flood cannot keep the server from its players, and what is
// left waits for the next Serve (or is dropped by the system's buffer).
constexpr int LAN_SERVE_DATAGRAMS_MAX = 64;

class LanResponder {
  public:
    // `responderClock` must outlive the responder.
    explicit LanResponder(Clock& responderClock) : answerer(responderClock) {}
    ~LanResponder(); // closes the socket
    LanResponder(const LanResponder&) = delete;
    LanResponder& operator=(const LanResponder&) = delete;

    // Opens the UDP socket on every local address at `port`. False when it cannot (the port is
    // taken, for one): the responder then stays closed and the server goes on without it. Call
    // after NetStartup, once.
    bool Open(std::uint16_t port);

    bool IsOpen() const { return socket.IsValid(); }

    // Closes the socket (before NetCleanup); the responder is closed from then on.
    void Close();

    // The socket to wait on for reading; invalid while closed.
    Socket WaitSocket() const { return socket; }

    // Takes what has come now and answers the queries among it with the server's state and TCP
    // port. Never waits. Does nothing while closed.
    void Serve(LanServerState state, std::uint16_t tcpPort);

  private:
    Socket socket;
    LanAnswerer answerer;
};
