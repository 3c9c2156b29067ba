// Socket.h on BSD sockets (Linux and other POSIX systems).
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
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
    // inet_addr, as on Windows: it also takes the short forms ("127.1") and fails with
    // INADDR_NONE on text that is not an address.
    in_addr_t parsed = ipv4Text == nullptr ? INADDR_NONE : inet_addr(ipv4Text);
    if (!socket.IsValid() || parsed == INADDR_NONE) {
        return false;
    }
    sockaddr_in address = MakeAddress(parsed, port);
    return ::connect(Fd(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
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

int NetSelectReadable(const Socket* sockets, int count, bool* readable, int timeoutMs) {
    if (count == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return 0;
    }
    fd_set readSet;
    FD_ZERO(&readSet);
    int highest = -1;
    for (int i = 0; i < count; ++i) {
        int fd = Fd(sockets[i]);
        if (!sockets[i].IsValid() || fd >= FD_SETSIZE) {
            return -1;
        }
        FD_SET(fd, &readSet);
        highest = fd > highest ? fd : highest;
    }
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    int ready = ::select(highest + 1, &readSet, nullptr, nullptr, &limit);
    if (ready < 0) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        readable[i] = FD_ISSET(Fd(sockets[i]), &readSet);
    }
    return ready;
}

void NetShutdown(Socket socket) {
    if (socket.IsValid()) {
        ::shutdown(Fd(socket), SHUT_RDWR);
    }
}

void NetClose(Socket socket) {
    if (socket.IsValid()) {
        ::close(Fd(socket));
    }
}
