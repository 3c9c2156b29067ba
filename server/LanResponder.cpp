/*
 * Passes waiting datagrams one by one to the answerer and sends its replies back to where each
 * came from. Open, Serve and Close share one socket, whose validity is the open state.
 */
#include "server/LanResponder.h"

#include "platform/Datagram.h"

#include <array>
#include <span>

LanResponder::~LanResponder() {
    Close();
}

void LanResponder::Close() {
    NetClose(socket);
    // Reset so that the destructor, or a second Close, does not close a handle the system may have
    // given out again.
    socket = Socket{};
}

bool LanResponder::Open(std::uint16_t port) {
    socket = NetOpenUdp();
    if (!NetBindUdp(socket, port)) {
        NetClose(socket);
        socket = Socket{};
        return false;
    }
    return true;
}

void LanResponder::Serve(LanServerState state, std::uint16_t tcpPort) {
    if (!socket.IsValid()) {
        return;
    }
    // One byte more than a query, so that a longer datagram shows as longer.
    std::array<std::uint8_t, LAN_QUERY_BYTES + 1> datagram{};
    for (int taken = 0; taken < LAN_SERVE_DATAGRAMS_MAX; ++taken) {
        Ipv4Address sender;
        std::uint16_t senderPort = 0;
        const std::ptrdiff_t length =
            NetRecvFromNow(socket, datagram.data(), datagram.size(), sender, senderPort);
        if (length == NET_NOTHING_WAITING || length == -1) {
            return;
        }
        LanReplyBytes reply{};
        // Any other negative length skips just this datagram, which still counts toward the limit.
        if (length >= 0 && answerer.Answer(std::span<const std::uint8_t>(
                                               datagram.data(), static_cast<std::size_t>(length)),
                                           state, tcpPort, reply)) {
            // A lost reply is the searcher's to ask again for.
            NetSendTo(socket, reply.data(), reply.size(), sender, senderPort);
        }
    }
}
