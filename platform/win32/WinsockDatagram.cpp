// Datagram.h on Winsock 2, with SIO_GET_INTERFACE_LIST for the broadcast addresses.
#include "platform/Datagram.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <winsock2.h>
// SIO_GET_INTERFACE_LIST and INTERFACE_INFO.
#include <ws2tcpip.h>

#include <climits>
#include <cstring>

namespace {

// The socket option that stops an ICMP "port unreachable", which answers a datagram sent to a
// port where nobody listens, from failing the next receive with WSAECONNRESET; not every tool
// chain's headers have it.
#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif

// Interfaces that one SIO_GET_INTERFACE_LIST reports at most: more than a machine has.
constexpr int INTERFACE_LIST_MAX = 32;

SOCKET Native(Socket socket) {
    return static_cast<SOCKET>(socket.handle);
}

sockaddr_in MakeAddress(Ipv4Address address, std::uint16_t port) {
    sockaddr_in sockAddress{};
    sockAddress.sin_family = AF_INET;
    sockAddress.sin_port = htons(port);
    std::memcpy(&sockAddress.sin_addr.s_addr, address.bytes, sizeof address.bytes);
    return sockAddress;
}

Ipv4Address FromNetworkOrder(u_long networkOrder) {
    Ipv4Address address;
    std::memcpy(address.bytes, &networkOrder, sizeof address.bytes);
    return address;
}

} // namespace

Socket NetOpenUdp() {
    const SOCKET native = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    Socket socket;
    socket.handle = static_cast<std::intptr_t>(native);
    if (native != INVALID_SOCKET) {
        // Not examined: without it a reply to a searcher that has gone only fails one receive.
        BOOL report = FALSE;
        DWORD returned = 0;
        WSAIoctl(native, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
                 nullptr);
    }
    return socket;
}

bool NetBindUdp(Socket socket, std::uint16_t port) {
    if (!socket.IsValid()) {
        return false;
    }
    // The port exclusively: without it another program could bind the same port with
    // SO_REUSEADDR and take its datagrams.
    BOOL exclusive = TRUE;
    setsockopt(Native(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
               reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    const sockaddr_in address = MakeAddress(Ipv4Address{}, port);
    return ::bind(Native(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
           SOCKET_ERROR;
}

bool NetEnableBroadcast(Socket socket) {
    BOOL on = TRUE;
    return socket.IsValid() &&
           setsockopt(Native(socket), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on),
                      sizeof on) != SOCKET_ERROR;
}

bool NetSendTo(Socket socket, const void* data, std::size_t size, Ipv4Address address,
               std::uint16_t port) {
    if (!socket.IsValid() || size > static_cast<std::size_t>(INT_MAX)) {
        return false;
    }
    const sockaddr_in target = MakeAddress(address, port);
    // A datagram socket's send does not wait for room: a full buffer drops the datagram or fails.
    const int sent =
        ::sendto(Native(socket), static_cast<const char*>(data), static_cast<int>(size), 0,
                 reinterpret_cast<const sockaddr*>(&target), sizeof target);
    return sent == static_cast<int>(size);
}

std::ptrdiff_t NetRecvFromNow(Socket socket, void* data, std::size_t size, Ipv4Address& from,
                              std::uint16_t& fromPort) {
    if (!socket.IsValid()) {
        return -1;
    }
    // Nothing waiting is told by a poll first: Winsock has no per-call non-blocking flag.
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(Native(socket), &readable);
    timeval noWait{};
    const int ready = ::select(0, &readable, nullptr, nullptr, &noWait);
    if (ready == SOCKET_ERROR) {
        return -1;
    }
    if (ready == 0) {
        return NET_NOTHING_WAITING;
    }
    sockaddr_in sender{};
    int senderLength = sizeof sender;
    const int length = size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    const int received = ::recvfrom(Native(socket), static_cast<char*>(data), length, 0,
                                    reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        // WSAEMSGSIZE: the datagram was longer than the buffer and is gone. WSAECONNRESET: an
        // unreachable answer to an earlier send, which is nothing that arrived.
        if (error == WSAEMSGSIZE) {
            return NET_DATAGRAM_TOO_LONG;
        }
        return error == WSAECONNRESET || error == WSAEWOULDBLOCK ? NET_NOTHING_WAITING : -1;
    }
    from = FromNetworkOrder(sender.sin_addr.s_addr);
    fromPort = ntohs(sender.sin_port);
    return received;
}

int NetBroadcastAddresses(Ipv4Address* addresses, int most) {
    if (addresses == nullptr) {
        return 0;
    }
    const SOCKET probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (probe == INVALID_SOCKET) {
        return 0;
    }
    INTERFACE_INFO interfaces[INTERFACE_LIST_MAX] = {};
    DWORD returned = 0;
    const int result = WSAIoctl(probe, SIO_GET_INTERFACE_LIST, nullptr, 0, interfaces,
                                sizeof interfaces, &returned, nullptr, nullptr);
    closesocket(probe);
    if (result == SOCKET_ERROR) {
        return 0;
    }
    const int listed = static_cast<int>(returned / sizeof(INTERFACE_INFO));
    const int limit = most < NET_BROADCAST_MAX ? most : NET_BROADCAST_MAX;
    int count = 0;
    for (int i = 0; i < listed && count < limit; ++i) {
        const INTERFACE_INFO& entry = interfaces[i];
        if ((entry.iiFlags & IFF_UP) == 0 || (entry.iiFlags & IFF_BROADCAST) == 0 ||
            (entry.iiFlags & IFF_LOOPBACK) != 0) {
            continue;
        }
        // Windows lists 255.255.255.255 as every interface's broadcast address; the one of its
        // own network comes from its address and mask.
        const u_long address = entry.iiAddress.AddressIn.sin_addr.s_addr;
        const u_long mask = entry.iiNetmask.AddressIn.sin_addr.s_addr;
        addresses[count++] = FromNetworkOrder(address | ~mask);
    }
    return count;
}
