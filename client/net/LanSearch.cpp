#include "client/net/LanSearch.h"

#include "platform/Datagram.h"

#include <algorithm>
#include <array>
#include <span>
#include <tuple>

namespace {

bool IsLoopback(const Ipv4Address& address) {
    return address.bytes[0] == 127;
}

// Whether server `a` comes before `b` among servers of one state: addresses other than the
// loopback first, then the lower address (as a number, the bytes in order), then the lower port.
bool ComesBefore(const LanServer& a, const LanServer& b) {
    const auto key = [](const LanServer& server) {
        const std::uint8_t* bytes = server.address.bytes;
        return std::tuple(IsLoopback(server.address), bytes[0], bytes[1], bytes[2], bytes[3],
                          server.port);
    };
    return key(a) < key(b);
}

} // namespace

void LanChoice::Offer(Ipv4Address sender, const LanReply& reply) {
    const LanServer offered{sender, reply.port};
    if (reply.state == LanServerState::WAITS_FOR_PLAYER_2 && found != PLAYER_2) {
        found = PLAYER_2;
        chosen = offered;
    } else if (reply.state == LanServerState::WAITS_FOR_PLAYER_1 &&
               (found == NONE || (found == PLAYER_1 && ComesBefore(offered, chosen)))) {
        found = PLAYER_1;
        chosen = offered;
    }
}

namespace {

// Sends the query to every broadcast address and to this machine's own loopback; false when it
// went nowhere. The loopback cannot broadcast, so a server on this machine would go unfound on a
// machine whose only interface is the loopback (a laptop off any network) without its own query.
bool SendQueries(Socket socket) {
    std::array<Ipv4Address, NET_BROADCAST_MAX + 1> targets{};
    int count = NetBroadcastAddresses(targets.data(), NET_BROADCAST_MAX);
    if (count == 0) {
        targets[0] = Ipv4Address{{255, 255, 255, 255}};
        count = 1;
    }
    targets[static_cast<std::size_t>(count++)] = Ipv4Address{{127, 0, 0, 1}};
    const LanQueryBytes query = EncodeLanQuery();
    bool sent = false;
    for (int i = 0; i < count; ++i) {
        sent = NetSendTo(socket, query.data(), query.size(), targets[static_cast<std::size_t>(i)],
                         LAN_QUERY_PORT) ||
               sent;
    }
    return sent;
}

// Takes every datagram that is there now into the choice.
void TakeReplies(Socket socket, LanChoice& choice) {
    // One byte more than a reply, so that a longer datagram shows as longer.
    std::array<std::uint8_t, LAN_REPLY_BYTES + 1> datagram{};
    for (;;) {
        Ipv4Address sender;
        std::uint16_t senderPort = 0;
        const std::ptrdiff_t length =
            NetRecvFromNow(socket, datagram.data(), datagram.size(), sender, senderPort);
        if (length == NET_NOTHING_WAITING || length == -1) {
            return;
        }
        LanReply reply;
        if (length >= 0 && ParseLanReply(std::span<const std::uint8_t>(
                                             datagram.data(), static_cast<std::size_t>(length)),
                                         reply)) {
            choice.Offer(sender, reply);
        }
    }
}

int MillisecondsUntil(Clock::TimePoint from, Clock::TimePoint to) {
    return to <= from
               ? 0
               : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(to - from).count());
}

LanSearchStatus AwaitReplies(Socket socket, LanServer& server, Clock& clock,
                             const std::function<bool()>& keepWaiting) {
    const Clock::TimePoint start = clock.Now();
    Clock::TimePoint deadline = start + LAN_SEARCH_WAIT;
    Clock::TimePoint nextQuery = start + LAN_SEARCH_RESEND;
    LanChoice choice;
    for (;;) {
        const Clock::TimePoint now = clock.Now();
        if (now >= deadline) {
            break;
        }
        NetWaitItem item{socket, true};
        const int slice = std::min(LAN_SEARCH_SLICE_MS, MillisecondsUntil(now, deadline));
        if (NetWait(&item, 1, slice) < 0) {
            break;
        }
        if (item.readable) {
            const bool hadServer = choice.HasServer();
            TakeReplies(socket, choice);
            if (choice.IsBest()) {
                break;
            }
            if (!hadServer && choice.HasServer()) {
                deadline = std::min(deadline, clock.Now() + LAN_SEARCH_SETTLE);
            }
        }
        if (keepWaiting && !keepWaiting()) {
            return LanSearchStatus::STOPPED;
        }
        // No query at the limit itself: its answers would come after the search has ended.
        const Clock::TimePoint later = clock.Now();
        if (!choice.HasServer() && later >= nextQuery && later < deadline) {
            SendQueries(socket);
            nextQuery += LAN_SEARCH_RESEND;
        }
    }
    if (!choice.HasServer()) {
        return LanSearchStatus::NONE_FOUND;
    }
    server = choice.Server();
    return LanSearchStatus::FOUND;
}

} // namespace

LanSearchStatus SearchLan(LanServer& server, Clock& clock,
                          const std::function<bool()>& keepWaiting) {
    Socket socket = NetOpenUdp();
    // Port 0: the replies come back to a port of this search's own.
    if (!NetBindUdp(socket, 0) || !NetEnableBroadcast(socket) || !SendQueries(socket)) {
        NetClose(socket);
        return LanSearchStatus::NONE_FOUND;
    }
    const LanSearchStatus status = AwaitReplies(socket, server, clock, keepWaiting);
    NetClose(socket);
    return status;
}
