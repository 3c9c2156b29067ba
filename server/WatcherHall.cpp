/*
 * Keeps a queue of connected clients, finds out from the first bytes of each whether it plays or
 * watches, sends watchers the relayed records, and hands out seats in arrival order. Admit only
 * queues a client; Service reads from it, flushes its frames and fills freed places; Relay posts
 * each new pair; TakeNextPlayer removes the client that gets a seat. A failed client is only
 * marked gone, which keeps loops over the list valid, and RemoveGone closes and erases it later.
 */
#include "server/WatcherHall.h"

#include "shared/MessageIo.h"

#include <algorithm>
#include <array>

namespace {

// What is read and dropped of one watcher's bytes per Service, so that a watcher that sends
// without end cannot keep the relay reading; the rest waits in its connection.
constexpr std::size_t WATCHER_READ_LIMIT_BYTES = 16384;
constexpr std::size_t WATCHER_READ_PIECE_BYTES = 4096;

// Stands in as the last match until the first Relay, and fills the match part of SEAT and FULL
// frames.
MatchInfo EmptyMatch() {
    return MatchInfo{
        {MakeEmptyZoneInfo(0, 0, ZONE_PLAYING), MakeEmptyZoneInfo(0, 0, ZONE_PLAYING)}};
}

} // namespace

WatcherHall::WatcherHall(std::size_t watchersLimit, Clock::Duration stallLimit)
    : limit(watchersLimit), stall(stallLimit), lastMatch(EmptyMatch()) {}

// Sockets handed out by TakeNextPlayer have left the list, so they stay open here.
WatcherHall::~WatcherHall() {
    for (HallClient& client : clients) {
        NetClose(client.socket);
    }
}

void WatcherHall::Admit(Socket socket) {
    HallClient client;
    client.socket = socket;
    clients.push_back(std::move(client));
}

std::size_t WatcherHall::WatcherCount() const {
    return static_cast<std::size_t>(
        std::count_if(clients.begin(), clients.end(), [](const HallClient& client) {
            return !client.gone && client.role == Role::WATCHER;
        }));
}

void WatcherHall::Service(Clock::TimePoint now) {
    for (HallClient& client : clients) {
        if (!client.gone) {
            ReadFrom(client, now);
        }
        // Undecided clients and players have been sent no frames, so there is nothing to flush and
        // no stall to watch.
        if (client.gone || client.role == Role::UNDECIDED || client.role == Role::PLAYER) {
            continue;
        }
        const bool failed =
            !client.outbox.Flush(client.socket, now) || client.outbox.StalledFor(now) >= stall;
        // One turned away that only watches has been told that there is no room, and waits for
        // nothing else.
        const bool told = client.role == Role::TURNED_AWAY &&
                          client.mode == WatchMode::WATCH_ONLY && !client.outbox.Pending();
        client.gone = failed || told;
    }
    RemoveGone();
    // A client whose first MATCH frame fails here stays in the list, marked gone, until the next
    // RemoveGone.
    PromoteTurnedAway(now);
}

void WatcherHall::Relay(const MatchInfo& match, Clock::TimePoint now) {
    // Kept even when nobody watches, so that a client who becomes a watcher between two relays is
    // sent the latest pair at once.
    lastMatch = match;
    for (HallClient& client : clients) {
        if (!client.gone && client.role == Role::WATCHER) {
            SendFrame(client, WatchFrameKind::MATCH, match, now);
        }
    }
}

// Picks the earliest client that is not watch-only, whatever its role. One that cannot be sent its
// last frames is closed and erased, and the search goes on with the next; nullopt means that
// nobody is left to seat.
std::optional<HallSeat> WatcherHall::TakeNextPlayer() {
    while (true) {
        const auto next = std::find_if(clients.begin(), clients.end(), [](const HallClient& c) {
            return !c.gone && c.mode == WatchMode::WATCH_THEN_PLAY;
        });
        if (next == clients.end()) {
            RemoveGone();
            return std::nullopt;
        }
        HallSeat seat{next->socket, {}};
        bool sent = true;
        if (next->role == Role::WATCHER || next->role == Role::TURNED_AWAY) {
            // Its stream must end at a frame boundary before the SEAT frame and the opening.
            const std::span<const std::uint8_t> rest = next->outbox.TakeUnfinished();
            // The client is still in the list here, so a watcher taking its seat is itself
            // included in the count it is sent.
            const WatchFrameWire seatFrame = EncodeWatchFrame(WatchFrame{
                WatchFrameKind::SEAT, 1, static_cast<std::uint8_t>(WatcherCount()), EmptyMatch()});
            sent = (rest.empty() || SendWhole(next->socket, rest)) &&
                   SendWhole(next->socket, seatFrame);
        } else {
            // These bytes have already been read from the connection; without them the match would
            // miss the start of what the player sent.
            seat.earlyBytes = std::move(next->earlyBytes);
        }
        if (!sent) {
            NetClose(next->socket);
        }
        // Erased without closing, since the seat now carries the socket. After the erase, next
        // must not be used again.
        clients.erase(next);
        if (sent) {
            return seat;
        }
    }
}

void WatcherHall::ReadFrom(HallClient& client, Clock::TimePoint now) {
    switch (client.role) {
    case Role::UNDECIDED:
        ReadHello(client, now);
        break;
    case Role::WATCHER:
    case Role::TURNED_AWAY:
        DropWatcherBytes(client);
        break;
    case Role::PLAYER:
        break; // its bytes stay in its connection for its match
    }
}

// A hello may arrive in pieces over several Service calls: what has come stays in earlyBytes and
// the role stays UNDECIDED. The first byte that rules a hello out makes the client a player, and
// the bytes so far are kept for its match.
void WatcherHall::ReadHello(HallClient& client, Clock::TimePoint now) {
    // Byte by byte, so that nothing of what follows a player's first byte is taken here.
    for (std::size_t round = 0; round < WATCH_HELLO_BYTES; ++round) {
        std::uint8_t byte = 0;
        const std::ptrdiff_t count = NetRecvNow(client.socket, &byte, 1);
        if (count == NET_NOTHING_WAITING) {
            return;
        }
        if (count <= 0) {
            client.gone = true;
            return;
        }
        client.earlyBytes.push_back(byte);
        WatchMode mode = WatchMode::WATCH_THEN_PLAY;
        const HelloProgress progress = CheckWatchHello(client.earlyBytes, mode);
        if (progress == HelloProgress::NOT_HELLO) {
            client.role = Role::PLAYER;
            return;
        }
        if (progress == HelloProgress::WATCH) {
            client.mode = mode;
            client.earlyBytes.clear();
            HelloCame(client, now);
            return;
        }
    }
}

void WatcherHall::DropWatcherBytes(HallClient& client) {
    std::array<std::uint8_t, WATCHER_READ_PIECE_BYTES> sink{};
    // Counts a full piece per round even when fewer bytes came, so there are at most 16384 / 4096
    // = 4 reads in a call.
    for (std::size_t taken = 0; taken < WATCHER_READ_LIMIT_BYTES; taken += sink.size()) {
        const std::ptrdiff_t count = NetRecvNow(client.socket, sink.data(), sink.size());
        if (count == NET_NOTHING_WAITING) {
            return;
        }
        if (count <= 0) {
            client.gone = true;
            return;
        }
    }
}

// The count is taken before this client has a role, so it does not include the client itself: with
// a limit of 2 and one watcher the newcomer gets in, with two it is turned away.
void WatcherHall::HelloCame(HallClient& client, Clock::TimePoint now) {
    if (WatcherCount() < limit) {
        client.role = Role::WATCHER;
        SendFrame(client, WatchFrameKind::MATCH, lastMatch, now);
    } else {
        client.role = Role::TURNED_AWAY;
        SendFrame(client, WatchFrameKind::FULL, EmptyMatch(), now);
    }
}

// The role must be set before this is called, so that the watcher count in the frame includes a
// client that has just become one.
void WatcherHall::SendFrame(HallClient& client, WatchFrameKind kind, const MatchInfo& match,
                            Clock::TimePoint now) {
    const WatchFrame frame{kind, PlaceOf(client), static_cast<std::uint8_t>(WatcherCount()), match};
    client.outbox.Post(EncodeWatchFrame(frame), now);
    if (!client.outbox.Flush(client.socket, now)) {
        client.gone = true;
    }
}

// The client's place in line for a seat, from 1, or 0 for one that only watches. Watch-only and
// gone clients ahead of it are skipped: behind one waiting player and one watch-only client the
// place is 2. It is capped at 255 to fit the byte.
std::uint8_t WatcherHall::PlaceOf(const HallClient& client) const {
    if (client.mode == WatchMode::WATCH_ONLY) {
        return 0;
    }
    std::size_t place = 1;
    for (const HallClient& other : clients) {
        if (&other == &client) {
            break;
        }
        if (!other.gone && other.mode == WatchMode::WATCH_THEN_PLAY) {
            ++place;
        }
    }
    return static_cast<std::uint8_t>(std::min<std::size_t>(place, 255));
}

void WatcherHall::PromoteTurnedAway(Clock::TimePoint now) {
    // A place that has freed goes to the first who was turned away and still waits.
    for (HallClient& client : clients) {
        // Asked again for each client, because every promotion uses up a place.
        if (WatcherCount() >= limit) {
            return;
        }
        // One whose FULL frame is still going out is passed over until a later Service.
        if (!client.gone && client.role == Role::TURNED_AWAY && !client.outbox.Pending()) {
            client.role = Role::WATCHER;
            SendFrame(client, WatchFrameKind::MATCH, lastMatch, now);
        }
    }
}

void WatcherHall::RemoveGone() {
    for (HallClient& client : clients) {
        if (client.gone) {
            NetClose(client.socket);
        }
    }
    // Comes after the closing loop, because erasing an entry discards the only socket handle the
    // hall has for it.
    std::erase_if(clients, [](const HallClient& client) { return client.gone; });
}
