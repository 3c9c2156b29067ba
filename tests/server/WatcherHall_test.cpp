// The queue and the watchers of a running match on the scripted sockets: each connection is one
// client of the hall (connection N is the N+1-th to come), whose arrivals the test lets happen one
// wait at a time. The hall itself never waits; the frames it sends are checked byte for byte.

#include "platform/fake/ScriptedNet.h"
#include "server/WatcherHall.h"
#include "shared/ZoneInfo.h"
#include "tests/support/NetTestKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Seven letters and a mode byte: 1 watches until a seat is free, 2 never plays. The two hellos
// differ in the last byte alone, so the mode is unknown until all eight bytes are in.
const Bytes WATCH_THEN_PLAY_HELLO = {'T', 'W', 'W', 'A', 'T', 'C', 'H', 1};
const Bytes WATCH_ONLY_HELLO = {'T', 'W', 'W', 'A', 'T', 'C', 'H', 2};
// The frame kinds, sent as the sixth byte of the header: a pair of the match, no room to watch,
// and the call to a seat.
constexpr std::uint8_t MATCH = 1;
constexpr std::uint8_t FULL = 2;
constexpr std::uint8_t SEAT = 3;
constexpr Clock::Duration STALL_LIMIT = 20s;

// The record that fills both halves of a frame when there is no pair to show: before the first
// relay, and in FULL and SEAT frames.
ZoneInfo Empty() {
    return MakeEmptyZoneInfo(0, 0, ZONE_PLAYING);
}

// One frame as a watcher gets it: the header, then player 1's and player 2's record.
Bytes Frame(std::uint8_t kind, std::uint8_t place, std::uint8_t watchers, const ZoneInfo& first,
            const ZoneInfo& second) {
    // Eight header bytes; place counts from 1 among those who wait to play, and is 0 for a client
    // that only watches. Two records of 812 bytes follow, so a frame of whatever kind has 8 + 2 *
    // 812 = 1632 bytes.
    Bytes bytes = {'T', 'W', 'W', 'F', 1, kind, place, watchers};
    const Bytes records = RecordBytes({first, second});
    bytes.insert(bytes.end(), records.begin(), records.end());
    return bytes;
}

Bytes Join(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Player 2's seed lies 100 above player 1's, so Pair(1) holds patterns 1 and 101, and swapped
// records or mixed pairs show in the comparison.
MatchInfo Pair(int seed) {
    return MatchInfo{{MakePatternRecord(seed), MakePatternRecord(seed + 100)}};
}

class WatcherHallTest : public ::testing::Test {
  protected:
    // The script is empty from the start, and by default its end closes the peers. They have to
    // stay open here, or clients would leave before a test has them do anything.
    void SetUp() override { ScriptedNetReset({}, ScriptEnd::PEERS_STAY_OPEN); }
    void TearDown() override { ScriptedNetReset({}); }

    // Connections 0..count-1 come, in that order.
    void Admit(int count) {
        // Counts from connection 0 on each call, so a test calls this once with all its clients.
        for (int i = 0; i < count; ++i) {
            hall.Admit(ScriptedConnection(i));
        }
    }

    // The bytes arrive on the connection (one wait lets them happen), and the hall looks.
    void Arrive(int connection, const Bytes& bytes) {
        ScriptedArrive(Arrival{connection, ArrivalKind::BYTES, bytes});
        // A wait on no sockets for no time: it makes the scripted arrival happen. Without it the
        // hall would look before the bytes are there.
        NetWait(nullptr, 0, 0);
        hall.Service(now);
    }

    void CloseOf(int connection) {
        ScriptedArrive(Arrival{connection, ArrivalKind::CLOSE, {}});
        NetWait(nullptr, 0, 0);
        hall.Service(now);
    }

    // Room for eight watchers; clients who merely wait to play do not count against it.
    WatcherHall hall{8, STALL_LIMIT};
    // Stands still unless a test passes a later time itself, so the stall limit cannot run out by
    // accident.
    Clock::TimePoint now{};
};

TEST_F(WatcherHallTest, AWatcherGetsTheLatestPairAtOnceAndThenEveryRelayedPairLive) {
    Admit(2);
    // Relayed before there is a watcher: the hall must keep this pair for the first frame of
    // whoever asks later.
    hall.Relay(Pair(1), now);
    EXPECT_TRUE(ScriptedSent(0).empty()) << "nobody has asked to watch";
    Arrive(1, WATCH_THEN_PLAY_HELLO);
    hall.Relay(Pair(2), now);
    hall.Relay(Pair(3), now);
    // Connection 0 came first and waits to play, so connection 1 plays second.
    EXPECT_EQ(ScriptedSent(1), Join({Frame(MATCH, 2, 1, Pair(1).records[0], Pair(1).records[1]),
                                     Frame(MATCH, 2, 1, Pair(2).records[0], Pair(2).records[1]),
                                     Frame(MATCH, 2, 1, Pair(3).records[0], Pair(3).records[1])}));
    EXPECT_TRUE(ScriptedSent(0).empty()) << "a waiting player is sent nothing";
}

TEST_F(WatcherHallTest, AHelloInPiecesIsAHelloAndAWatchOnlyClientHasNoPlace) {
    Admit(1);
    // The first three bytes fit both hellos, so the client is not yet a watcher, and the hall has
    // to keep them until the other five come.
    Arrive(0, Bytes(WATCH_ONLY_HELLO.begin(), WATCH_ONLY_HELLO.begin() + 3));
    EXPECT_EQ(hall.WatcherCount(), 0u);
    Arrive(0, Bytes(WATCH_ONLY_HELLO.begin() + 3, WATCH_ONLY_HELLO.end()));
    EXPECT_EQ(hall.WatcherCount(), 1u);
    EXPECT_EQ(ScriptedSent(0), Frame(MATCH, 0, 1, Empty(), Empty()));
    EXPECT_FALSE(hall.TakeNextPlayer().has_value()) << "one who only watches never plays";
}

TEST_F(WatcherHallTest, ASlowWatcherFinishesItsFrameAndThenGetsOnlyTheNewest) {
    Admit(1);
    Arrive(0, WATCH_ONLY_HELLO);
    // The frame sent on joining is cut off the comparison below by its length.
    const std::size_t firstFrame = ScriptedSent(0).size();
    // Less room than a frame needs, so the frame of Pair(1) is begun but not finished.
    ScriptedSendRoom(0, 100);
    hall.Relay(Pair(1), now);
    ScriptedSendRoom(0, 0);
    // With no room left, Pair(2) has to wait behind the unfinished frame, and Pair(3) takes its
    // place. A slow watcher thus costs the hall one pending pair, not a growing queue.
    hall.Relay(Pair(2), now);
    hall.Relay(Pair(3), now);
    ScriptedSendRoom(0, 1000000);
    // Room alone sends nothing: this call writes the rest of Pair(1), then Pair(3).
    hall.Service(now);
    const Bytes sent = ScriptedSent(0);
    EXPECT_EQ(Bytes(sent.begin() + static_cast<std::ptrdiff_t>(firstFrame), sent.end()),
              Join({Frame(MATCH, 0, 1, Pair(1).records[0], Pair(1).records[1]),
                    Frame(MATCH, 0, 1, Pair(3).records[0], Pair(3).records[1])}));
}

TEST_F(WatcherHallTest, AWatcherWhoseSocketTakesNothingForTheLimitIsLetGo) {
    Admit(1);
    // Closed before the hello, so that even the first frame is stuck and the stall begins at now.
    ScriptedSendRoom(0, 0);
    Arrive(0, WATCH_THEN_PLAY_HELLO);
    hall.Service(now + 19s);
    EXPECT_EQ(hall.WatcherCount(), 1u);
    // A new pair at 19 s must not restart the limit. If it did, the client would have stalled for
    // just 1 s at the next look and would stay.
    hall.Relay(Pair(1), now + 19s);
    hall.Service(now + 20s);
    EXPECT_EQ(hall.WatcherCount(), 0u);
    EXPECT_EQ(hall.ClientCount(), 0u) << "let go, not kept as a waiting player";
    EXPECT_TRUE(ScriptedSent(0).empty());
}

TEST_F(WatcherHallTest, TheNinthIsToldThereIsNoRoomAndWatchesOnceAPlaceFrees) {
    Admit(10);
    for (int i = 0; i < 8; ++i) {
        Arrive(i, WATCH_ONLY_HELLO);
    }
    // Connections 0 to 7 hold all eight places. They only watch and so do not queue for a seat,
    // which makes this client first in line: its FULL frame says place 1.
    Arrive(8, WATCH_THEN_PLAY_HELLO);
    Arrive(9, WATCH_ONLY_HELLO);
    EXPECT_EQ(hall.WatcherCount(), 8u);
    EXPECT_EQ(ScriptedSent(8), Frame(FULL, 1, 8, Empty(), Empty()));
    EXPECT_EQ(ScriptedSent(9), Frame(FULL, 0, 8, Empty(), Empty()));
    EXPECT_EQ(hall.ClientCount(), 9u) << "one that only watches is let go once told";
    hall.Relay(Pair(1), now);
    // 1632 bytes is the FULL frame alone.
    EXPECT_EQ(ScriptedSent(8).size(), 1632u) << "no records while it is turned away";

    // The freed place goes to connection 8 without a second hello. Its count is 8 again, and it
    // gets the pair relayed while it was turned away.
    CloseOf(3);
    EXPECT_EQ(hall.WatcherCount(), 8u);
    EXPECT_EQ(ScriptedSent(8), Join({Frame(FULL, 1, 8, Empty(), Empty()),
                                     Frame(MATCH, 1, 8, Pair(1).records[0], Pair(1).records[1])}));
}

TEST_F(WatcherHallTest, WhatAWatcherSendsAfterItsHelloIsDroppedUnread) {
    Admit(2);
    Arrive(1, WATCH_THEN_PLAY_HELLO);
    Arrive(1, RecordBytes({MakePatternRecord(7, ZONE_WON)}));
    // A second hello asking for the other mode. Had it been obeyed, the place in the next frame
    // would be 0 instead of 2, and the client would get no seat.
    Arrive(1, WATCH_ONLY_HELLO);
    Arrive(1, Bytes(5000, 0xAB));
    hall.Relay(Pair(1), now);
    EXPECT_EQ(hall.WatcherCount(), 1u);
    EXPECT_EQ(ScriptedSent(1), Join({Frame(MATCH, 2, 1, Empty(), Empty()),
                                     Frame(MATCH, 2, 1, Pair(1).records[0], Pair(1).records[1])}))
        << "its mode stays, and nothing it sent shows in a frame";
    // Connection 0 plays first, then connection 1, which is told its seat; none of its bytes
    // go with it.
    ASSERT_EQ(hall.TakeNextPlayer()->socket.handle, ScriptedConnection(0).handle);
    const std::optional<HallSeat> second = hall.TakeNextPlayer();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->socket.handle, ScriptedConnection(1).handle);
    // Early bytes are handed on as the start of what the player sends, so leftovers from watching
    // would be read as part of its first record.
    EXPECT_TRUE(second->earlyBytes.empty());
}

TEST_F(WatcherHallTest, BytesThatAreNoHelloMakeAWaitingPlayerThatKeepsThem) {
    Admit(1);
    const Bytes record = RecordBytes({MakePatternRecord(4)});
    Arrive(0, record);
    hall.Relay(Pair(1), now);
    EXPECT_EQ(hall.WatcherCount(), 0u);
    EXPECT_TRUE(ScriptedSent(0).empty());
    // Its first byte told it apart; the rest of its record stays in its connection.
    const std::optional<HallSeat> seat = hall.TakeNextPlayer();
    ASSERT_TRUE(seat.has_value());
    EXPECT_EQ(seat->earlyBytes, Bytes(record.begin(), record.begin() + 1));
    // One byte was taken and 811 are unread. Early bytes first, then the connection, give the
    // whole record in order; a hall that read further without handing the bytes on would break it.
    EXPECT_EQ(ScriptedReceived(0), 1u);
}

// The number of hellos is also the number of connections, so a silent client needs an empty entry
// of its own.
struct QueueCase {
    std::string name;
    std::vector<Bytes> hellos; // per connection in arrival order; empty: sends nothing
    std::vector<int> seats;    // the connections seated, in order
};

class WatcherQueueTest : public WatcherHallTest, public ::testing::WithParamInterface<QueueCase> {};

TEST_P(WatcherQueueTest, SeatsGoInArrivalOrderToThoseWhoMayPlay) {
    const QueueCase& queue = GetParam();
    Admit(static_cast<int>(queue.hellos.size()));
    for (std::size_t i = 0; i < queue.hellos.size(); ++i) {
        if (!queue.hellos[i].empty()) {
            Arrive(static_cast<int>(i), queue.hellos[i]);
        }
    }
    std::vector<int> seats;
    // Ends the loop even if the hall never runs out of seats to give. Ten is more than the four
    // clients of the largest case.
    for (int round = 0; round < 10; ++round) {
        const std::optional<HallSeat> seat = hall.TakeNextPlayer();
        if (!seat) {
            break;
        }
        // Turns the socket handle back into a connection number, which the case can name.
        for (int i = 0; i < static_cast<int>(queue.hellos.size()); ++i) {
            if (ScriptedConnection(i).handle == seat->socket.handle) {
                seats.push_back(i);
            }
        }
    }
    EXPECT_EQ(seats, queue.seats);
}

// Watching neither gains nor loses a turn: in the mixed case the silent client 1 still sits
// between watchers 0 and 2. In watchOnlyIsSkipped, 0 and 2 never play, which leaves 1 and then 3.
INSTANTIATE_TEST_SUITE_P(
    Queues, WatcherQueueTest,
    ::testing::Values(QueueCase{"silentClientsOnly", {{}, {}, {}}, {0, 1, 2}},
                      QueueCase{"watchersAndSilentMixed",
                                {WATCH_THEN_PLAY_HELLO, {}, WATCH_THEN_PLAY_HELLO},
                                {0, 1, 2}},
                      QueueCase{"watchOnlyIsSkipped",
                                {WATCH_ONLY_HELLO, {}, WATCH_ONLY_HELLO, WATCH_THEN_PLAY_HELLO},
                                {1, 3}},
                      QueueCase{"nobody", {}, {}}),
    [](const ::testing::TestParamInfo<QueueCase>& queueCase) { return queueCase.param.name; });

TEST_F(WatcherHallTest, AWatcherSeatedMidFrameGetsItsRestThenTheSeatFrame) {
    Admit(1);
    Arrive(0, WATCH_THEN_PLAY_HELLO);
    // Too little room for a frame, so Pair(1) is under way when the seat comes.
    ScriptedSendRoom(0, 10);
    hall.Relay(Pair(1), now);
    hall.Relay(Pair(2), now);
    // Taking the seat finishes the begun frame first, since the client would otherwise read the
    // SEAT header as record bytes. Pair(2), not yet begun, is dropped in favour of the SEAT frame.
    ASSERT_TRUE(hall.TakeNextPlayer().has_value());
    EXPECT_EQ(ScriptedSent(0), Join({Frame(MATCH, 1, 1, Empty(), Empty()),
                                     Frame(MATCH, 1, 1, Pair(1).records[0], Pair(1).records[1]),
                                     Frame(SEAT, 1, 1, Empty(), Empty())}));
    EXPECT_EQ(hall.ClientCount(), 0u);
}

TEST_F(WatcherHallTest, AClientWhoseConnectionEndsLeavesTheQueue) {
    Admit(2);
    CloseOf(0);
    EXPECT_EQ(hall.ClientCount(), 1u);
    // Connection 1 moves up: the ended connection must not be handed out as a player.
    ASSERT_EQ(hall.TakeNextPlayer()->socket.handle, ScriptedConnection(1).handle);
}

} // namespace
