#pragma once
// The clients that connect while a match runs: the queue of those who wait to play, in the order
// they came, and the watchers among them, who are sent the running match's records. The relay
// never waits for any of them: their sockets are only looked at without waiting, a watcher that
// reads slowly gets only the newest frame (FrameOutbox), and one whose socket has taken nothing for
// the stall limit is let go. What a watcher sends after its hello is read and dropped unseen.
//
// A client that sends nothing is a waiting player, as on a server without watchers; one whose
// first bytes are not the watch hello is one too (a player whose wait for the start word has run
// out sends its records early): it is then no longer read, and the bytes already taken go with it
// to its seat. docs/protocol.md describes the wire.

#include "platform/Socket.h"
#include "server/FrameOutbox.h"
#include "shared/Clock.h"
#include "shared/WatchWire.h"
#include "shared/ZoneInfo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// A client given a seat of the next match, with the bytes it sent before it, which belong to its
// record stream.
struct HallSeat {
    Socket socket;
    std::vector<std::uint8_t> earlyBytes;
};

class WatcherHall {
  public:
    WatcherHall(std::size_t watchersLimit, Clock::Duration stallLimit);
    ~WatcherHall(); // closes every socket it still holds
    WatcherHall(const WatcherHall&) = delete;
    WatcherHall& operator=(const WatcherHall&) = delete;

    // Takes a connection accepted while a match runs, at the end of the queue.
    void Admit(Socket socket);

    // Reads what has come without waiting (hellos, watchers' bytes, ends of connections), sends
    // what the sockets take, and lets go of watchers stalled for the limit and of clients whose
    // connections have ended.
    void Service(Clock::TimePoint now);

    // Queues the match's records, as just relayed to the players, for every watcher, and sends
    // what the sockets take now.
    void Relay(const MatchInfo& match, Clock::TimePoint now);

    // The first client in arrival order who may play: removed from the hall. A watcher is first
    // sent the rest of a frame that has begun and the SEAT frame, both in whole (these sends block
    // as the speed byte's do); one whose send fails is dropped and the next is taken. Nothing
    // when nobody waits to play.
    std::optional<HallSeat> TakeNextPlayer();

    std::size_t WatcherCount() const;
    std::size_t ClientCount() const { return clients.size(); }

  private:
    enum class Role {
        UNDECIDED,   // nothing, or part of the hello, has come
        PLAYER,      // bytes came that are no hello: a waiting player, no longer read
        WATCHER,     // sent the hello and is sent the match
        TURNED_AWAY, // sent the hello when the watchers were full; waits to play, unsent
    };
    struct HallClient {
        Socket socket;
        Role role = Role::UNDECIDED;
        WatchMode mode = WatchMode::WATCH_THEN_PLAY;
        std::vector<std::uint8_t> earlyBytes;
        FrameOutbox<WATCH_FRAME_BYTES> outbox;
        bool gone = false;
    };

    void ReadFrom(HallClient& client, Clock::TimePoint now);
    void ReadHello(HallClient& client, Clock::TimePoint now);
    void DropWatcherBytes(HallClient& client);
    void HelloCame(HallClient& client, Clock::TimePoint now);
    void SendFrame(HallClient& client, WatchFrameKind kind, const MatchInfo& match,
                   Clock::TimePoint now);
    std::uint8_t PlaceOf(const HallClient& client) const;
    void PromoteTurnedAway(Clock::TimePoint now);
    void RemoveGone();

    std::size_t limit;
    Clock::Duration stall;
    std::vector<HallClient> clients; // arrival order
    MatchInfo lastMatch{};
};
