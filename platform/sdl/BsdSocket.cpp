// Socket.h on BSD sockets (Linux and other POSIX systems).
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

int Fd(Socket socket) {
    return static_cast<int>(socket.handle);
}

Socket FromFd(int fd) {
    Socket socket;
    socket.handle = fd < 0 ? -1 : fd;
    return socket;
}

sockaddr_in MakeAddress(in_addr_t address, std::uint16_t port) {
    sockaddr_in sockAddress{};
    sockAddress.sin_family = AF_INET;
    sockAddress.sin_port = htons(port);
    sockAddress.sin_addr.s_addr = address;
    return sockAddress;
}

} // namespace

bool NetStartup() {
    return true;
}

void NetCleanup() {}

Socket NetOpenTcp() {
    return FromFd(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
}

bool NetBindAny(Socket socket, std::uint16_t port) {
    if (!socket.IsValid()) {
        return false;
    }
    // Lets a restarted server bind at once while connections of the previous one linger in
    // TIME_WAIT. On Linux this never admits a second listener on the same port.
    int reuse = 1;
    setsockopt(Fd(socket), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address = MakeAddress(htonl(INADDR_ANY), port);
    return ::bind(Fd(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool NetListen(Socket socket, int backlog) {
    // Linux would give an unbound socket a port of its own choosing and listen there; Winsock
    // refuses. Refusing here too keeps a listener whose bind failed from waiting on a stray port.
    if (!socket.IsValid() || NetLocalPort(socket) == 0) {
        return false;
    }
    return ::listen(Fd(socket), backlog) == 0;
}

Socket NetAccept(Socket listener) {
    if (!listener.IsValid()) {
        return Socket{};
    }
    for (;;) {
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        int fd = ::accept(Fd(listener), reinterpret_cast<sockaddr*>(&peer), &peerLength);
        if (fd >= 0 || errno != EINTR) {
            return FromFd(fd);
        }
    }
}

Socket NetAcceptNow(Socket listener) {
    if (!listener.IsValid()) {
        return Socket{};
    }
    // Non-blocking for this one call only, so that NetAccept still waits. On Linux the accepted
    // descriptor does not inherit the flag.
    const int flags = fcntl(Fd(listener), F_GETFL);
    if (flags < 0 || fcntl(Fd(listener), F_SETFL, flags | O_NONBLOCK) != 0) {
        return Socket{};
    }
    int fd = -1;
    do {
        fd = ::accept(Fd(listener), nullptr, nullptr);
    } while (fd < 0 && errno == EINTR);
    fcntl(Fd(listener), F_SETFL, flags);
    return FromFd(fd);
}

std::uint16_t NetLocalPort(Socket socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (!socket.IsValid() ||
        getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 0;
    }
    return ntohs(address.sin_port);
}

bool NetConnect(Socket socket, const char* ipv4Text, std::uint16_t port) {
    Ipv4Address address;
    return NetParseIpv4(ipv4Text, address) && NetConnectIpv4(socket, address, port);
}

bool NetParseIpv4(const char* text, Ipv4Address& address) {
    // inet_addr, as on Windows: it also takes the short forms ("127.1") and fails with
    // INADDR_NONE on text that is not an address.
    const in_addr_t parsed = text == nullptr ? INADDR_NONE : inet_addr(text);
    if (parsed == INADDR_NONE) {
        return false;
    }
    // In network byte order: the first byte in memory is the first one written.
    std::memcpy(address.bytes, &parsed, sizeof address.bytes);
    return true;
}

bool NetLookupIpv4(const char* host, Ipv4Address& address) {
    if (host == nullptr || *host == '\0') {
        return false;
    }
    // Address text the way NetParseIpv4 reads it, so that no resolver reads a short or
    // hexadecimal form differently, and none is asked about an address.
    if (NetParseIpv4(host, address)) {
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // No AI_ADDRCONFIG: on a machine whose only IPv4 address is the loopback it would refuse
    // every name, "localhost" too.
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0) {
        return false;
    }
    bool taken = false;
    for (const addrinfo* entry = found; entry != nullptr && !taken; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in ipv4{};
            std::memcpy(&ipv4, entry->ai_addr, sizeof ipv4);
            std::memcpy(address.bytes, &ipv4.sin_addr.s_addr, sizeof address.bytes);
            taken = true;
        }
    }
    freeaddrinfo(found);
    return taken;
}

bool NetConnectIpv4(Socket socket, Ipv4Address address, std::uint16_t port) {
    return NetConnectIpv4Result(socket, address, port) == NetConnectResult::CONNECTED;
}

NetConnectResult NetConnectIpv4Result(Socket socket, Ipv4Address address, std::uint16_t port) {
    if (!socket.IsValid()) {
        return NetConnectResult::FAILED;
    }
    in_addr_t networkOrder = 0;
    std::memcpy(&networkOrder, address.bytes, sizeof networkOrder);
    sockaddr_in sockAddress = MakeAddress(networkOrder, port);
    if (::connect(Fd(socket), reinterpret_cast<const sockaddr*>(&sockAddress),
                  sizeof sockAddress) == 0) {
        return NetConnectResult::CONNECTED;
    }
    switch (errno) {
    case ECONNREFUSED:
        return NetConnectResult::REFUSED;
    case ETIMEDOUT:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
        return NetConnectResult::UNANSWERED;
    default:
        return NetConnectResult::FAILED;
    }
}

std::ptrdiff_t NetSend(Socket socket, const void* data, std::size_t size) {
    if (!socket.IsValid()) {
        return -1;
    }
    for (;;) {
        // MSG_NOSIGNAL: a peer that has gone makes the call fail with EPIPE instead of raising
        // SIGPIPE, which would end the process.
        ssize_t sent = ::send(Fd(socket), data, size, MSG_NOSIGNAL);
        if (sent >= 0 || errno != EINTR) {
            return sent;
        }
    }
}

std::ptrdiff_t NetRecv(Socket socket, void* data, std::size_t size) {
    if (!socket.IsValid()) {
        return -1;
    }
    for (;;) {
        ssize_t received = ::recv(Fd(socket), data, size, 0);
        if (received >= 0 || errno != EINTR) {
            return received;
        }
    }
}

std::ptrdiff_t NetSendNow(Socket socket, const void* data, std::size_t size) {
    if (!socket.IsValid()) {
        return -1;
    }
    for (;;) {
        ssize_t sent = ::send(Fd(socket), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            return sent;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return 0;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

std::ptrdiff_t NetRecvNow(Socket socket, void* data, std::size_t size) {
    if (!socket.IsValid()) {
        return -1;
    }
    for (;;) {
        ssize_t received = ::recv(Fd(socket), data, size, MSG_DONTWAIT);
        if (received >= 0) {
            return received;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return NET_NOTHING_WAITING;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

namespace {

bool SetIntOption(Socket socket, int level, int option, int value) {
    return setsockopt(Fd(socket), level, option, &value, sizeof value) == 0;
}

} // namespace

bool NetLimitDeadLink(Socket socket, int limitSeconds) {
    if (!socket.IsValid()) {
        return false;
    }
    // Probes after 5 s of silence, then every 2 s: keepalive is given up after the user timeout
    // below when one is set, so the count only matters without it.
    bool ok = SetIntOption(socket, SOL_SOCKET, SO_KEEPALIVE, 1);
    ok = SetIntOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, 5) && ok;
    ok = SetIntOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, 2) && ok;
    ok = SetIntOption(socket, IPPROTO_TCP, TCP_KEEPCNT, limitSeconds / 2) && ok;
    // Covers sent data that stays unacknowledged and a window the peer keeps shut.
    ok = SetIntOption(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, limitSeconds * 1000) && ok;
    return ok;
}

int NetDeadLinkLimitMs(Socket socket) {
    if (!socket.IsValid()) {
        return -1;
    }
    unsigned int milliseconds = 0;
    socklen_t size = sizeof milliseconds;
    if (getsockopt(Fd(socket), IPPROTO_TCP, TCP_USER_TIMEOUT, &milliseconds, &size) != 0) {
        return -1;
    }
    return static_cast<int>(milliseconds);
}

bool NetSetSendBuffer(Socket socket, int bytes) {
    return socket.IsValid() && SetIntOption(socket, SOL_SOCKET, SO_SNDBUF, bytes);
}

bool NetSetReceiveBuffer(Socket socket, int bytes) {
    return socket.IsValid() && SetIntOption(socket, SOL_SOCKET, SO_RCVBUF, bytes);
}

bool NetSendWithoutDelay(Socket socket) {
    return socket.IsValid() && SetIntOption(socket, IPPROTO_TCP, TCP_NODELAY, 1);
}

namespace {

// The select sets of a NetWait: every item that asks for something, in the sets it asks for.
struct WaitSets {
    fd_set read;
    fd_set write;
    int highest = -1; // the highest descriptor in them; -1 when they are empty
};

// Clears the items' answers and fills the sets; false when an item that asks for something has no
// descriptor that select can take.
bool FillWaitSets(NetWaitItem* items, int count, WaitSets& sets) {
    FD_ZERO(&sets.read);
    FD_ZERO(&sets.write);
    for (int i = 0; i < count; ++i) {
        NetWaitItem& item = items[i];
        item.readable = false;
        item.writable = false;
        if (!item.read && !item.write) {
            continue;
        }
        const int fd = Fd(item.socket);
        if (!item.socket.IsValid() || fd >= FD_SETSIZE) {
            return false;
        }
        if (item.read) {
            FD_SET(fd, &sets.read);
        }
        if (item.write) {
            FD_SET(fd, &sets.write);
        }
        sets.highest = fd > sets.highest ? fd : sets.highest;
    }
    return true;
}

// Sets the items' answers from the sets that select left; returns how many items are ready.
int TakeWaitAnswers(NetWaitItem* items, int count, const WaitSets& sets) {
    int ready = 0;
    for (int i = 0; i < count; ++i) {
        NetWaitItem& item = items[i];
        if (item.read || item.write) {
            item.readable = item.read && FD_ISSET(Fd(item.socket), &sets.read);
            item.writable = item.write && FD_ISSET(Fd(item.socket), &sets.write);
            ready += item.readable || item.writable ? 1 : 0;
        }
    }
    return ready;
}

} // namespace

int NetWait(NetWaitItem* items, int count, int timeoutMs) {
    WaitSets sets;
    if (!FillWaitSets(items, count, sets)) {
        return -1;
    }
    if (sets.highest < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return 0;
    }
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = static_cast<suseconds_t>(timeoutMs % 1000) * 1000;
    if (::select(sets.highest + 1, &sets.read, &sets.write, nullptr, &limit) < 0) {
        return -1;
    }
    return TakeWaitAnswers(items, count, sets);
}

void NetShutdown(Socket socket) {
    if (socket.IsValid()) {
        ::shutdown(Fd(socket), SHUT_RDWR);
    }
}

void NetShutdownSend(Socket socket) {
    if (socket.IsValid()) {
        ::shutdown(Fd(socket), SHUT_WR);
    }
}

void NetClose(Socket socket) {
    if (socket.IsValid()) {
        ::close(Fd(socket));
    }
}
