// Socket.h on Winsock 2.
#include "platform/Socket.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winsock2.h>
// getaddrinfo.
#include <ws2tcpip.h>
// Needs the types of the two above.
#include <mstcpip.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

namespace {

// The IPPROTO_TCP option that limits how long sent data may stay unacknowledged, in seconds
// (ws2ipdef.h); not every tool chain's headers have it.
#ifndef TCP_MAXRT
#define TCP_MAXRT 5
#endif

// WSAStartup's version word: major 2 in the low byte, minor 2 in the high byte.
constexpr WORD WINSOCK_VERSION_2_2 = 0x0202;

// A SOCKET is an unsigned pointer-sized value whose invalid value is all ones, so it maps onto
// Socket's -1 and back without loss.
SOCKET Native(Socket socket) {
    return static_cast<SOCKET>(socket.handle);
}

Socket FromNative(SOCKET native) {
    Socket socket;
    socket.handle = static_cast<std::intptr_t>(native);
    return socket;
}

// Every Winsock call that reports failure does so with SOCKET_ERROR (-1); the reason stays with
// WSAGetLastError and never leaves this file, since no caller acts on it.
bool Succeeded(int result) {
    return result != SOCKET_ERROR;
}

sockaddr_in MakeAddress(u_long networkOrderAddress, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = networkOrderAddress;
    return address;
}

// Winsock takes lengths as int; a larger buffer goes out or in over several calls.
int ClampLength(std::size_t size) {
    return size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
}

} // namespace

bool NetStartup() {
    WSADATA data{};
    return WSAStartup(WINSOCK_VERSION_2_2, &data) == 0;
}

void NetCleanup() {
    WSACleanup();
}

Socket NetOpenTcp() {
    return FromNative(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
}

bool NetBindAny(Socket socket, std::uint16_t port) {
    if (!socket.IsValid()) {
        return false;
    }
    // No address option: by default Winsock refuses a second listener on a port that one still
    // holds, and binds at once beside connections of an ended one that linger in TIME_WAIT.
    // SO_REUSEADDR would let another process take the port from a running server, and
    // SO_EXCLUSIVEADDRUSE would keep a restarted server out until the lingering connections end.
    sockaddr_in address = MakeAddress(htonl(INADDR_ANY), port);
    return Succeeded(
        ::bind(Native(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

bool NetListen(Socket socket, int backlog) {
    // Winsock refuses to listen on an unbound socket anyway; the port check keeps the answer the
    // same as on the other backend whatever the stack does.
    if (!socket.IsValid() || NetLocalPort(socket) == 0) {
        return false;
    }
    return Succeeded(::listen(Native(socket), backlog));
}

Socket NetAccept(Socket listener) {
    if (!listener.IsValid()) {
        return Socket{};
    }
    sockaddr_in peer{};
    int peerLength = sizeof peer;
    return FromNative(::accept(Native(listener), reinterpret_cast<sockaddr*>(&peer), &peerLength));
}

namespace {

bool SetNonBlocking(SOCKET native, bool on) {
    u_long value = on ? 1 : 0;
    // FIONBIO's value does not fit ioctlsocket's signed command type; the bits are what counts.
    return Succeeded(ioctlsocket(native, static_cast<long>(FIONBIO), &value));
}

} // namespace

Socket NetAcceptNow(Socket listener) {
    if (!listener.IsValid() || !SetNonBlocking(Native(listener), true)) {
        return Socket{};
    }
    // Not select on the listener: wine keeps the port of a program killed in such a wait held
    // long after its end. An accepted socket inherits the listener's non-blocking mode, which is
    // taken back from both.
    const SOCKET accepted = ::accept(Native(listener), nullptr, nullptr);
    SetNonBlocking(Native(listener), false);
    if (accepted != INVALID_SOCKET && !SetNonBlocking(accepted, false)) {
        closesocket(accepted);
        return Socket{};
    }
    return FromNative(accepted);
}

std::uint16_t NetLocalPort(Socket socket) {
    sockaddr_in address{};
    int length = sizeof address;
    if (!socket.IsValid() ||
        !Succeeded(getsockname(Native(socket), reinterpret_cast<sockaddr*>(&address), &length))) {
        return 0;
    }
    return ntohs(address.sin_port);
}

bool NetConnect(Socket socket, const char* ipv4Text, std::uint16_t port) {
    Ipv4Address address;
    return NetParseIpv4(ipv4Text, address) && NetConnectIpv4(socket, address, port);
}

bool NetParseIpv4(const char* text, Ipv4Address& address) {
    // inet_addr takes the short forms ("127.1") too and gives INADDR_NONE for text that is not an
    // address.
    const u_long parsed = text == nullptr ? INADDR_NONE : inet_addr(text);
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
    // No AI_ADDRCONFIG: with only the loopback configured it would refuse every name.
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
    u_long networkOrder = 0;
    std::memcpy(&networkOrder, address.bytes, sizeof address.bytes);
    sockaddr_in sockAddress = MakeAddress(networkOrder, port);
    if (Succeeded(::connect(Native(socket), reinterpret_cast<const sockaddr*>(&sockAddress),
                            sizeof sockAddress))) {
        return NetConnectResult::CONNECTED;
    }
    switch (WSAGetLastError()) {
    case WSAECONNREFUSED:
        return NetConnectResult::REFUSED;
    case WSAETIMEDOUT:
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
    case WSAEHOSTDOWN:
        return NetConnectResult::UNANSWERED;
    default:
        return NetConnectResult::FAILED;
    }
}

std::ptrdiff_t NetSend(Socket socket, const void* data, std::size_t size) {
    if (!socket.IsValid()) {
        return -1;
    }
    // Winsock has no SIGPIPE: a send to a peer that has gone just fails.
    int sent = ::send(Native(socket), static_cast<const char*>(data), ClampLength(size), 0);
    return Succeeded(sent) ? sent : -1;
}

std::ptrdiff_t NetRecv(Socket socket, void* data, std::size_t size) {
    if (!socket.IsValid()) {
        return -1;
    }
    int received = ::recv(Native(socket), static_cast<char*>(data), ClampLength(size), 0);
    return Succeeded(received) ? received : -1;
}

namespace {

// Winsock has no per-call "do not wait" flag: the socket is switched to non-blocking for one call
// and back. Only the thread that owns the socket may use these.
// FIONBIO's value does not fit ioctlsocket's signed command type; the bits are what counts.
const long NON_BLOCKING_COMMAND = static_cast<long>(FIONBIO);

template <typename Call>
int WithoutWaiting(Socket socket, Call call) {
    u_long on = 1;
    u_long off = 0;
    if (!Succeeded(ioctlsocket(Native(socket), NON_BLOCKING_COMMAND, &on))) {
        return SOCKET_ERROR;
    }
    int result = call();
    int error = WSAGetLastError();
    ioctlsocket(Native(socket), NON_BLOCKING_COMMAND, &off);
    WSASetLastError(error);
    return result;
}

} // namespace

std::ptrdiff_t NetSendNow(Socket socket, const void* data, std::size_t size) {
    if (!socket.IsValid()) {
        return -1;
    }
    int sent = WithoutWaiting(socket, [&] {
        return ::send(Native(socket), static_cast<const char*>(data), ClampLength(size), 0);
    });
    if (Succeeded(sent)) {
        return sent;
    }
    return WSAGetLastError() == WSAEWOULDBLOCK ? 0 : -1;
}

std::ptrdiff_t NetRecvNow(Socket socket, void* data, std::size_t size) {
    if (!socket.IsValid()) {
        return -1;
    }
    int received = WithoutWaiting(socket, [&] {
        return ::recv(Native(socket), static_cast<char*>(data), ClampLength(size), 0);
    });
    if (Succeeded(received)) {
        return received;
    }
    return WSAGetLastError() == WSAEWOULDBLOCK ? NET_NOTHING_WAITING : -1;
}

bool NetLimitDeadLink(Socket socket, int limitSeconds) {
    if (!socket.IsValid()) {
        return false;
    }
    // Probes after 5 s of silence, then every 2 s; Windows gives up after 10 unanswered probes.
    tcp_keepalive timers{};
    timers.onoff = 1;
    timers.keepalivetime = 5000;
    timers.keepaliveinterval = 2000;
    DWORD returned = 0;
    bool ok = WSAIoctl(Native(socket), SIO_KEEPALIVE_VALS, &timers, sizeof timers, nullptr, 0,
                       &returned, nullptr, nullptr) == 0;
    // Covers sent data that stays unacknowledged; retransmission would go on for minutes.
    DWORD maxRetransmitSeconds = static_cast<DWORD>(limitSeconds);
    ok = Succeeded(setsockopt(Native(socket), IPPROTO_TCP, TCP_MAXRT,
                              reinterpret_cast<const char*>(&maxRetransmitSeconds),
                              sizeof maxRetransmitSeconds)) &&
         ok;
    return ok;
}

int NetDeadLinkLimitMs(Socket socket) {
    if (!socket.IsValid()) {
        return -1;
    }
    DWORD seconds = 0;
    int size = sizeof seconds;
    if (!Succeeded(getsockopt(Native(socket), IPPROTO_TCP, TCP_MAXRT,
                              reinterpret_cast<char*>(&seconds), &size))) {
        return -1;
    }
    return static_cast<int>(seconds) * 1000;
}

bool NetSetSendBuffer(Socket socket, int bytes) {
    return socket.IsValid() &&
           Succeeded(setsockopt(Native(socket), SOL_SOCKET, SO_SNDBUF,
                                reinterpret_cast<const char*>(&bytes), sizeof bytes));
}

bool NetSetReceiveBuffer(Socket socket, int bytes) {
    return socket.IsValid() &&
           Succeeded(setsockopt(Native(socket), SOL_SOCKET, SO_RCVBUF,
                                reinterpret_cast<const char*>(&bytes), sizeof bytes));
}

bool NetSendWithoutDelay(Socket socket) {
    const BOOL on = TRUE;
    return socket.IsValid() && Succeeded(setsockopt(Native(socket), IPPROTO_TCP, TCP_NODELAY,
                                                    reinterpret_cast<const char*>(&on), sizeof on));
}

namespace {

bool InSet(const fd_set& set, SOCKET native) {
    for (u_int i = 0; i < set.fd_count; ++i) {
        if (set.fd_array[i] == native) {
            return true;
        }
    }
    return false;
}

// The select sets of a NetWait. A Winsock fd_set is a counted array of handles, filled directly.
struct WaitSets {
    fd_set read{};
    fd_set write{};
};

// Clears the items' answers and fills the sets with every item that asks for something; false
// when such an item has no valid socket.
bool FillWaitSets(NetWaitItem* items, int count, WaitSets& sets) {
    for (int i = 0; i < count; ++i) {
        NetWaitItem& item = items[i];
        item.readable = false;
        item.writable = false;
        if (!item.read && !item.write) {
            continue;
        }
        if (!item.socket.IsValid()) {
            return false;
        }
        if (item.read) {
            sets.read.fd_array[sets.read.fd_count++] = Native(item.socket);
        }
        if (item.write) {
            sets.write.fd_array[sets.write.fd_count++] = Native(item.socket);
        }
    }
    return true;
}

// Sets the items' answers from the sets that select left; returns how many items are ready.
int TakeWaitAnswers(NetWaitItem* items, int count, const WaitSets& sets) {
    int ready = 0;
    for (int i = 0; i < count; ++i) {
        NetWaitItem& item = items[i];
        if (item.read || item.write) {
            item.readable = item.read && InSet(sets.read, Native(item.socket));
            item.writable = item.write && InSet(sets.write, Native(item.socket));
            ready += item.readable || item.writable ? 1 : 0;
        }
    }
    return ready;
}

} // namespace

int NetWait(NetWaitItem* items, int count, int timeoutMs) {
    WaitSets sets;
    if (count < 0 || count > FD_SETSIZE || !FillWaitSets(items, count, sets)) {
        return -1;
    }
    // Winsock's select fails on three empty sets instead of waiting.
    if (sets.read.fd_count == 0 && sets.write.fd_count == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return 0;
    }
    timeval limit{};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = static_cast<long>(timeoutMs % 1000) * 1000;
    // The first argument is ignored by Winsock.
    if (!Succeeded(::select(0, &sets.read, &sets.write, nullptr, &limit))) {
        return -1;
    }
    return TakeWaitAnswers(items, count, sets);
}

void NetShutdown(Socket socket) {
    if (!socket.IsValid()) {
        return;
    }
    ::shutdown(Native(socket), SD_BOTH);
    // shutdown alone leaves a receive that another thread has begun waiting until data or the
    // peer's end arrives; a blocking Winsock call waits on an I/O request of the socket's handle,
    // and cancelling every request of that handle makes it return with a failure at once.
    CancelIoEx(reinterpret_cast<HANDLE>(Native(socket)), nullptr);
}

void NetShutdownSend(Socket socket) {
    if (socket.IsValid()) {
        ::shutdown(Native(socket), SD_SEND);
    }
}

void NetClose(Socket socket) {
    if (socket.IsValid()) {
        ::closesocket(Native(socket));
    }
}
