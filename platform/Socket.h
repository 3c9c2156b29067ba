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

// Accepts a connection that is waiting now, without waiting for one: the new connection (which
// blocks in its calls as NetAccept's does), or an invalid Socket when none is waiting or the call
// failed. The listener itself is never waited on: a program can look for its next player in turns
// with other work.
Socket NetAcceptNow(Socket listener);

// The local port the socket is bound to, 0 when unknown.
std::uint16_t NetLocalPort(Socket socket);

// Connects to a dotted-decimal IPv4 address at the given port, blocking until done. An address
// text that does not convert (NetParseIpv4), or a refused or failed connection, gives false.
bool NetConnect(Socket socket, const char* ipv4Text, std::uint16_t port);

// An IPv4 address as its four bytes in the order they are written: 192.168.1.20 is
// {192, 168, 1, 20}.
struct Ipv4Address {
    std::uint8_t bytes[4] = {};
};

// Converts address text without asking anyone (inet_addr): dotted decimal, also the short forms
// ("127.1"). False for a null pointer, for text that is not an address, and for 255.255.255.255,
// which inet_addr cannot tell from its failure.
bool NetParseIpv4(const char* text, Ipv4Address& address);

// Looks a host name up once with the system's resolver, IPv4 only (getaddrinfo with AF_INET), and
// gives the first address it answers: names from the hosts file, DNS and, where the system is set
// up for it, mDNS (".local"). Address text is converted without a lookup. Blocks until the
// resolver answers; an unreachable DNS server makes that as long as the system's resolver waits
// (seconds). False for a null pointer or an empty text, for a name that has no IPv4 address, and
// when the resolver fails. Call after NetStartup.
bool NetLookupIpv4(const char* host, Ipv4Address& address);

// Connects to the address at the given port, blocking until done; false when the connection is
// refused or fails, or the socket is invalid.
bool NetConnectIpv4(Socket socket, Ipv4Address address, std::uint16_t port);

enum class NetConnectResult {
    CONNECTED,
    REFUSED,    // the peer's machine answered that nothing listens at the port
    UNANSWERED, // no answer came: the address or its network could not be reached in time
    FAILED,     // any other failure, also an invalid socket
};

// NetConnectIpv4 that tells why a connection was not made. Blocks as NetConnectIpv4 does.
NetConnectResult NetConnectIpv4Result(Socket socket, Ipv4Address address, std::uint16_t port);

// Sends up to size bytes; the number sent (at least 1 for size > 0) or -1 on failure. A peer that
// has closed its end makes the call fail; it never ends the process (no SIGPIPE).
std::ptrdiff_t NetSend(Socket socket, const void* data, std::size_t size);

// Receives up to size bytes, blocking until at least one is there; the number received, 0 when the
// peer has closed the connection, -1 on failure.
std::ptrdiff_t NetRecv(Socket socket, void* data, std::size_t size);

// Sends what the socket takes now without waiting: the number of bytes taken, 0 when its buffer
// is full at the moment, -1 on failure (also for an invalid socket). No SIGPIPE, as NetSend.
std::ptrdiff_t NetSendNow(Socket socket, const void* data, std::size_t size);

// NetRecvNow's answer when no byte is waiting.
constexpr std::ptrdiff_t NET_NOTHING_WAITING = -2;

// Receives up to size bytes that are there now without waiting: the number received, 0 when the
// peer has closed the connection, NET_NOTHING_WAITING when nothing is there, -1 on failure.
std::ptrdiff_t NetRecvNow(Socket socket, void* data, std::size_t size);

// Makes a connection that has gone dead fail within about limitSeconds, where it would otherwise
// hang for many minutes or for ever: keepalive probes on an idle connection (first after a few
// seconds of silence, then every few seconds), and a limit on how long sent data may stay
// unacknowledged (TCP_USER_TIMEOUT on Linux, TCP_MAXRT on Windows). The failure then shows up as a
// failed send or receive, and the socket turns readable. False when an option was refused; the
// connection works as before then.
bool NetLimitDeadLink(Socket socket, int limitSeconds);

// The limit on unacknowledged data that NetLimitDeadLink set, read back from the socket and given
// in milliseconds (the option holds milliseconds on Linux, whole seconds on Windows); -1 for an
// invalid socket or when the stack does not give it.
int NetDeadLinkLimitMs(Socket socket);

// Set the size of the socket's send or receive buffer (the system may round it); false when
// refused.
bool NetSetSendBuffer(Socket socket, int bytes);
bool NetSetReceiveBuffer(Socket socket, int bytes);

// Sends each write at once (TCP_NODELAY). Without it a small write waits while an earlier one is
// unacknowledged, and a peer that delays its acknowledgements (up to about 40 ms) then holds back
// every record that follows another within that time. False when refused.
bool NetSendWithoutDelay(Socket socket);

// One socket in a NetWait: what to wait for on it, and what was found.
struct NetWaitItem {
    Socket socket;
    bool read = false;     // wait for data to read, the end of the connection or its failure
    bool write = false;    // wait until the socket can take bytes to send
    bool readable = false; // set by NetWait
    bool writable = false; // set by NetWait
};

// Waits at most timeoutMs milliseconds (0: a poll) until one of the items is ready as it asks.
// Returns the number of items ready in either way, 0 when the time passed, -1 on failure: an
// invalid socket among them also fails. With no item that asks for anything (count 0 too) the call
// just waits for the time and returns 0.
int NetWait(NetWaitItem* items, int count, int timeoutMs);

// The most sockets that one NetSelectReadable takes: what a Winsock fd_set holds by default.
constexpr int NET_SELECT_MAX = 64;

// Waits at most timeoutMs milliseconds (0: a poll) until one of the sockets has data to read or its
// connection has ended. readable[i] tells for sockets[i]. Returns the number of readable sockets,
// 0 when the time passed, -1 on failure: an invalid socket among them, or more than NET_SELECT_MAX,
// also fails. With count 0 the call just waits for the time and returns 0.
int NetSelectReadable(const Socket* sockets, int count, bool* readable, int timeoutMs);

// Ends both directions of the connection without closing the socket: a send or receive that is
// blocked in another thread returns at once (a failure or a closed connection), and later ones
// fail. The socket stays valid until NetClose. An invalid Socket is ignored.
void NetShutdown(Socket socket);

// Ends only the sending direction: the peer reads the end of the connection, and this side can
// still receive until the peer closes its own. An invalid Socket is ignored.
void NetShutdownSend(Socket socket);

// Closes the socket; an invalid Socket is ignored.
void NetClose(Socket socket);
