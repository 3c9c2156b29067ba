// NetWakeup.h on Winsock: one UDP socket bound to 127.0.0.1 on a port the system picks and
// connected to itself, non-blocking. A ring sends it one datagram; the wait watches it with the
// other sockets (select takes sockets only, not events), and the drain reads its datagrams away. A
// full receive buffer means rung already, so a ring that it drops loses nothing.
#include "platform/NetWakeup.h"
#include "platform/common/WakeupDrain.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winsock2.h>

namespace {

SOCKET Native(std::intptr_t handle) {
    return static_cast<SOCKET>(handle);
}

// Binds to a free port of the loopback address and connects the socket to that port.
bool ConnectToItself(SOCKET native) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(native, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return false;
    }
    int length = sizeof address;
    if (::getsockname(native, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return false;
    }
    u_long nonBlocking = 1;
    // FIONBIO's value does not fit ioctlsocket's signed command type; the bits are what counts.
    return ::connect(native, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
           ::ioctlsocket(native, static_cast<long>(FIONBIO), &nonBlocking) == 0;
}

} // namespace

bool NetOpenWakeup(NetWakeup& wakeup) {
    const SOCKET native = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (native == INVALID_SOCKET) {
        return false;
    }
    if (!ConnectToItself(native)) {
        ::closesocket(native);
        return false;
    }
    wakeup.waitEnd = static_cast<std::intptr_t>(native);
    wakeup.ringEnd = wakeup.waitEnd;
    return true;
}

void NetRingWakeup(const NetWakeup& wakeup) {
    if (!wakeup.IsValid()) {
        return;
    }
    const char ring = 1;
    ::send(Native(wakeup.ringEnd), &ring, 1, 0);
}

void NetDrainWakeup(const NetWakeup& wakeup) {
    char rings[64];
    // Each receive takes one datagram; it ends when none is left (WSAEWOULDBLOCK) or on a failure
    // that the next wait reports.
    while (::recv(Native(wakeup.waitEnd), rings, sizeof rings, 0) > 0) {
    }
}

void NetCloseWakeup(NetWakeup& wakeup) {
    if (!wakeup.IsValid()) {
        return;
    }
    ::closesocket(Native(wakeup.waitEnd));
    wakeup = NetWakeup{};
}
