#pragma once
// TCP over IPv4 with select: the socket calls that the client and the server make.
//
// One backend implements this header: platform/sdl (BSD sockets) or platform/win32 (Winsock 2).
// No native handle or error code leaves the backend: a Socket is an opaque value, and every call
// reports failure through its return value. None of these calls throws.

#include <cstddef>
#include <cstdint>

// An opaque socket handle. A default-constructed Socket is invalid.
struct Socket {
    std::intptr_t handle = -1;
    bool IsValid() const { return handle != -1; }
};

// Starts the socket layer (WSAStartup 2.2 on Windows; nothing to do on POSIX). Call once before
// any other call; false when the layer cannot be started.
bool NetStartup();

// Ends the socket layer; call once after the last socket is closed.
void NetCleanup();

// A new IPv4 stream socket (TCP); invalid on failure.
Socket NetOpenTcp();

// Binds to every local IPv4 address at the given port (0 picks a free one). The address may be
// bound again at once after an earlier listener has ended, but never while one still listens.
bool NetBindAny(Socket socket, std::uint16_t port);

// Starts listening with the given backlog. Fails on a socket that is not bound (also after a failed
// NetBindAny), so a listener never lands on a port that the system picked.
bool NetListen(Socket socket, int backlog);

// Blocks until a peer connects; the new connection, or an invalid Socket on failure (an invalid or
// non-listening socket fails at once). The peer's address is not reported.
Socket NetAccept(Socket listener);

// The local port the socket is bound to, 0 when unknown.
std::uint16_t NetLocalPort(Socket socket);

// Connects to a dotted-decimal IPv4 address at the given port, blocking until done. An address
// text that does not convert, or a refused or failed connection, gives false.
bool NetConnect(Socket socket, const char* ipv4Text, std::uint16_t port);

// Sends up to size bytes; the number sent (at least 1 for size > 0) or -1 on failure. A peer that
// has closed its end makes the call fail; it never ends the process (no SIGPIPE).
std::ptrdiff_t NetSend(Socket socket, const void* data, std::size_t size);

// Receives up to size bytes, blocking until at least one is there; the number received, 0 when the
// peer has closed the connection, -1 on failure.
std::ptrdiff_t NetRecv(Socket socket, void* data, std::size_t size);

// Waits at most timeoutMs milliseconds (0: a poll) until one of the sockets has data to read or its
// connection has ended. readable[i] tells for sockets[i]. Returns the number of readable sockets,
// 0 when the time passed, -1 on failure: an invalid socket among them also fails. With count 0 the
// call just waits for the time and returns 0.
int NetSelectReadable(const Socket* sockets, int count, bool* readable, int timeoutMs);

// Ends both directions of the connection without closing the socket: a send or receive that is
// blocked in another thread returns at once (a failure or a closed connection), and later ones
// fail. The socket stays valid until NetClose. An invalid Socket is ignored.
void NetShutdown(Socket socket);

// Closes the socket; an invalid Socket is ignored.
void NetClose(Socket socket);
