// Datagram.h on BSD sockets, with getifaddrs for the broadcast addresses.
#include "platform/Datagram.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int Fd(Socket socket) {
    return static_cast<int>(socket.handle);
}

sockaddr_in MakeAddress(Ipv4Address address, std::uint16_t port) {
    sockaddr_in sockAddress{};
    sockAddress.sin_family = AF_INET;
    sockAddress.sin_port = htons(port);
    std::memcpy(&sockAddress.sin_addr.s_addr, address.bytes, sizeof address.bytes);
    return sockAddress;
}

Ipv4Address FromSockAddress(const sockaddr_in& sockAddress) {
    Ipv4Address address;
    std::memcpy(address.bytes, &sockAddress.sin_addr.s_addr, sizeof address.bytes);
    return address;
}

} // namespace

Socket NetOpenUdp() {
    Socket socket;
    const int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    socket.handle = fd < 0 ? -1 : fd;
    return socket;
}

bool NetBindUdp(Socket socket, std::uint16_t port) {
    if (!socket.IsValid()) {
        return false;
    }
    // No SO_REUSEADDR: with it Linux would let a second server bind the same port and share out
    // the datagrams that come to it.
    const sockaddr_in address = MakeAddress(Ipv4Address{}, port);
    return ::bind(Fd(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Linux refuses a send to a broadcast address with EACCES until this option is set, so it comes
// before a NetSendTo to what NetBroadcastAddresses finds.
bool NetEnableBroadcast(Socket socket) {
    int on = 1;
    return socket.IsValid() &&
           setsockopt(Fd(socket), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

// Never waits for room: with a full send buffer the call gives false and the datagram is not
// queued. True means that the system took it, not that it arrived.
bool NetSendTo(Socket socket, const void* data, std::size_t size, Ipv4Address address,
               std::uint16_t port) {
    if (!socket.IsValid()) {
        return false;
    }
    const sockaddr_in target = MakeAddress(address, port);
    for (;;) {
        const ssize_t sent = ::sendto(Fd(socket), data, size, MSG_DONTWAIT | MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&target), sizeof target);
        // Only an interrupted call is tried again. Any other failure leaves -1, which does not
        // equal the size and so gives false; an empty datagram gives 0 == 0, true.
        if (sent >= 0 || errno != EINTR) {
            return sent == static_cast<ssize_t>(size);
        }
    }
}

// A result of 0 is an empty datagram, not a closed peer as with NetRecv. The sender's address and
// port are written only when a length is returned.
std::ptrdiff_t NetRecvFromNow(Socket socket, void* data, std::size_t size, Ipv4Address& from,
                              std::uint16_t& fromPort) {
    if (!socket.IsValid()) {
        return -1;
    }
    for (;;) {
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        // MSG_TRUNC: the datagram's whole length, also when the buffer took only its start.
        const ssize_t length = ::recvfrom(Fd(socket), data, size, MSG_DONTWAIT | MSG_TRUNC,
                                          reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (length >= 0) {
            // A 1500-byte datagram read into 1000 bytes gives 1500 here. It has left the queue and
            // its rest is lost, so the next call reads the next datagram.
            if (static_cast<std::size_t>(length) > size) {
                return NET_DATAGRAM_TOO_LONG;
            }
            from = FromSockAddress(sender);
            fromPort = ntohs(sender.sin_port);
            return length;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return NET_NOTHING_WAITING;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
}

int NetBroadcastAddresses(Ipv4Address* addresses, int most) {
    ifaddrs* interfaces = nullptr;
    if (addresses == nullptr || getifaddrs(&interfaces) != 0) {
        return 0;
    }
    // With a `most` of zero or less the loop never runs and the result is 0.
    const int limit = most < NET_BROADCAST_MAX ? most : NET_BROADCAST_MAX;
    int count = 0;
    for (const ifaddrs* entry = interfaces; entry != nullptr && count < limit;
         entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // An interface without an address has a null ifa_addr, so that test comes first. On Linux
        // ifa_broadaddr shares its storage with the point-to-point peer address, so it is a
        // broadcast address only under IFF_BROADCAST.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (flags & IFF_UP) == 0 || (flags & IFF_BROADCAST) == 0 || (flags & IFF_LOOPBACK) != 0 ||
            entry->ifa_broadaddr == nullptr) {
            continue;
        }
        sockaddr_in broadcast{};
        std::memcpy(&broadcast, entry->ifa_broadaddr, sizeof broadcast);
        addresses[count++] = FromSockAddress(broadcast);
    }
    freeifaddrs(interfaces);
    return count;
}
