// The relay in process, on a free loopback port, with real sockets as players. The test thread
// drives the cycles one at a time; only the opening runs on a thread of its own, because it blocks
// in its accepts.

#include "server/MatchRelay.h"
#include "shared/ManualClock.h"
#include "shared/MessageIo.h"
#include "shared/WireFormat.h"
#include "tests/server/RecordingConsole.h"
#include "tests/server/RelayExpectations.h"
#include "tests/support/PlayerExpectations.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int RECEIVE_LIMIT_MS = 2000;
constexpr int SILENCE_MS = 100;

// The settings with no cap on how often a player's records are relayed. These tests' clocks stand
// still unless a test moves them, so every cycle happens at one instant, where a cap would hold
// each record that follows another; the cap is pinned on the scripted sockets, whose waits pass
// time (RelayPace_test).
RelaySettings Uncapped(RelaySettings settings) {
    settings.playerInterval = std::chrono::milliseconds(0);
    return settings;
}

class RelayTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (opening.joinable()) {
            opening.join();
        }
        NetClose(player1);
        NetClose(player2);
    }

    // Starts the opening on its own thread and waits until the relay listens.
    void StartRelay(std::chrono::milliseconds waitLimit = 300ms) {
        relay = std::make_unique<MatchRelay>(Uncapped(RelaySettings{0, waitLimit}), console.Bind(),
                                             clock);
        opening = std::thread([this] { relay->WaitForPlayers(); });
        ASSERT_NE(WaitUntilListening([this] { return relay->ListeningPort(); }), 0);
    }

    // Connects a player and checks its speed byte; returns the connection.
    Socket ConnectPlayer() { return ::ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS); }

    static void ExpectStartWord(Socket player) { ::ExpectStartWord(player, RECEIVE_LIMIT_MS); }

    // Both players connected and past their opening bytes.
    void OpenMatch(std::chrono::milliseconds waitLimit = 300ms) {
        StartRelay(waitLimit);
        player1 = ConnectPlayer();
        player2 = ConnectPlayer();
        opening.join();
        ExpectStartWord(player1);
        ExpectStartWord(player2);
        ASSERT_EQ(console.Log(), OPENING_LOG);
    }

    // Both players connected and past their opening bytes, each with a receive buffer of
    // `receiveBuffer` bytes, on a relay with `settings` and `relayClock`.
    void OpenMatchWith(RelaySettings settings, Clock& relayClock, int receiveBuffer) {
        relay = std::make_unique<MatchRelay>(settings, console.Bind(), relayClock);
        opening = std::thread([this] { relay->WaitForPlayers(); });
        ASSERT_NE(WaitUntilListening([this] { return relay->ListeningPort(); }), 0);
        for (Socket* player : {&player1, &player2}) {
            *player = NetOpenTcp();
            ASSERT_TRUE(NetSetReceiveBuffer(*player, receiveBuffer));
            ASSERT_TRUE(NetConnect(*player, "127.0.0.1", relay->ListeningPort()));
            ExpectSpeedByte(*player, RECEIVE_LIMIT_MS);
        }
        opening.join();
        ExpectStartWord(player1);
        ExpectStartWord(player2);
        ASSERT_EQ(console.Log(), OPENING_LOG);
    }

    // The log written since the opening.
    std::string CycleLog() const { return console.Log().substr(OPENING_LOG.size()); }

    static void ExpectRecord(Socket player, const ZoneInfo& expected) {
        ::ExpectRecord(player, expected, RECEIVE_LIMIT_MS);
    }

    RecordingConsole console;
    // A cycle's pause, where there is one, passes on it at once.
    ManualClock clock;
    std::unique_ptr<MatchRelay> relay;
    std::thread opening;
    Socket player1;
    Socket player2;
};

} // namespace

TEST_F(RelayTest, OpeningSendsPlayerOneItsSpeedByteBeforePlayerTwoConnects) {
    StartRelay();
    player1 = ConnectPlayer();
    EXPECT_TRUE(console.WaitUntilLogEndsWith("Player 1 is Connected\n", RECEIVE_LIMIT_MS));
    EXPECT_EQ(console.Log(), "Server is started.\nPlayer 1 is Connected\n");
    // No start word until player 2 is there.
    EXPECT_TRUE(StaysSilent(player1, SILENCE_MS));

    player2 = ConnectPlayer();
    opening.join();
    ExpectStartWord(player1);
    ExpectStartWord(player2);
    EXPECT_EQ(console.Log(), OPENING_LOG);
    // Five bytes each, then nothing until a record has been relayed.
    EXPECT_TRUE(StaysSilent(player1, SILENCE_MS));
    EXPECT_TRUE(StaysSilent(player2, SILENCE_MS));
}

TEST_F(RelayTest, EachCycleTakesOneRecordPlayerOneFirstAndSendsBoth) {
    OpenMatch();
    const ZoneInfo fromPlayer1 = MakePatternRecord(1);
    const ZoneInfo fromPlayer2 = MakePatternRecord(2);
    ASSERT_TRUE(SendZoneInfo(player2, fromPlayer2));
    ASSERT_TRUE(SendZoneInfo(player1, fromPlayer1));

    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, fromPlayer1);
    ExpectRecord(player1, NOTHING_YET);
    EXPECT_EQ(CycleLog(), SENT_LOG);

    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, fromPlayer1);
    ExpectRecord(player1, fromPlayer2);
    EXPECT_EQ(CycleLog(), SENT_LOG + SENT_LOG);
    // Each record goes when it has come: no cycle pauses first.
    EXPECT_TRUE(clock.Pauses().empty());
    EXPECT_FALSE(relay->MatchOver());
}

TEST_F(RelayTest, OfQueuedRecordsOnlyTheNewestIsRelayedAndPlayerTwoComesNext) {
    // A 30 s wait limit: a cycle that waited with a whole record in hand would stall the test.
    OpenMatch(30s);
    const ZoneInfo first = MakePatternRecord(1);
    const ZoneInfo second = MakePatternRecord(2);
    const ZoneInfo fromPlayer2 = MakePatternRecord(3);
    ASSERT_TRUE(SendWhole(player1, RecordBytes({first, second})));
    ASSERT_TRUE(SendZoneInfo(player2, fromPlayer2));

    const auto started = std::chrono::steady_clock::now();
    for (int cycle = 0; cycle < 2; ++cycle) {
        ASSERT_TRUE(relay->RunCycle());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    // The first record was superseded before its turn came.
    ExpectRecord(player2, second);
    ExpectRecord(player2, second);
    ExpectRecord(player1, NOTHING_YET);
    ExpectRecord(player1, fromPlayer2);
    EXPECT_EQ(CycleLog(), SENT_LOG + SENT_LOG);
    EXPECT_TRUE(StaysSilent(player1, SILENCE_MS));
    EXPECT_TRUE(StaysSilent(player2, SILENCE_MS));
}

TEST_F(RelayTest, WhileBothPlayersHaveRecordsTheyTakeTurnsPlayerOneFirst) {
    OpenMatch(30s);
    // Before every cycle both send a new record: cycles 1 and 3 relay player 1's, 2 and 4
    // player 2's.
    const ZoneInfo fromPlayer1[] = {MakePatternRecord(11), MakePatternRecord(12),
                                    MakePatternRecord(13), MakePatternRecord(14)};
    const ZoneInfo fromPlayer2[] = {MakePatternRecord(21), MakePatternRecord(22),
                                    MakePatternRecord(23), MakePatternRecord(24)};
    const ZoneInfo toPlayer2[] = {fromPlayer1[0], fromPlayer1[0], fromPlayer1[2], fromPlayer1[2]};
    const ZoneInfo toPlayer1[] = {NOTHING_YET, fromPlayer2[1], fromPlayer2[1], fromPlayer2[3]};
    for (int cycle = 0; cycle < 4; ++cycle) {
        ASSERT_TRUE(SendZoneInfo(player1, fromPlayer1[cycle]));
        ASSERT_TRUE(SendZoneInfo(player2, fromPlayer2[cycle]));
        ASSERT_TRUE(relay->RunCycle());
        ExpectRecord(player2, toPlayer2[cycle]);
        ExpectRecord(player1, toPlayer1[cycle]);
    }
    EXPECT_EQ(CycleLog(), SENT_LOG + SENT_LOG + SENT_LOG + SENT_LOG);
}

// The turn order, cycle by cycle: who sent a record before the cycle, and the two records the
// relay holds (and sends) after it. Player 1's goes while both hold one; a player who alone holds
// one has it relayed; after that, with both again, player 1's goes first and the alternation goes
// on.
TEST_F(RelayTest, TurnOrderFollowsWhoHoldsARecord) {
    OpenMatch(30s);
    struct Cycle {
        bool player1Sends;
        bool player2Sends;
        int record0; // seed of player 1's latest record after the cycle; 0: nothing yet
        int record1;
    };
    // Player 1 sends the record of seed 10 + cycle, player 2 that of 20 + cycle.
    const Cycle cycles[] = {
        {true, true, 11, 0},    // both hold one: player 1's goes, player 2's waits
        {false, true, 11, 22},  // only player 2 holds one (its newest): it goes
        {true, true, 13, 22},   // both again: player 1's goes first
        {false, false, 13, 23}, // player 2's waiting record goes
        {true, false, 15, 23},  // only player 1 holds one
        {true, true, 16, 23},   // both again: player 1's goes first
        {false, false, 16, 26}, // then player 2's
    };
    const auto record = [](int seed) { return seed == 0 ? NOTHING_YET : MakePatternRecord(seed); };
    for (int index = 0; index < 7; ++index) {
        const Cycle& cycle = cycles[index];
        SCOPED_TRACE("cycle " + std::to_string(index + 1));
        if (cycle.player1Sends) {
            ASSERT_TRUE(SendZoneInfo(player1, MakePatternRecord(11 + index)));
        }
        if (cycle.player2Sends) {
            ASSERT_TRUE(SendZoneInfo(player2, MakePatternRecord(21 + index)));
        }
        ASSERT_TRUE(relay->RunCycle());
        ExpectRecord(player2, record(cycle.record0));
        ExpectRecord(player1, record(cycle.record1));
        EXPECT_TRUE(SameRecord(relay->RelayMatch().records[0], record(cycle.record0)));
        EXPECT_TRUE(SameRecord(relay->RelayMatch().records[1], record(cycle.record1)));
    }
}

TEST_F(RelayTest, ALossInASupersededRecordIsRelayedWithTheNewestRecord) {
    OpenMatch(30s);
    // A client that has topped out keeps saying so; one that goes back to playing in the next
    // record still has its loss relayed.
    const ZoneInfo lost = MakePatternRecord(1, ZONE_LOST);
    const ZoneInfo playingAgain = MakePatternRecord(2, ZONE_PLAYING);
    ASSERT_TRUE(SendWhole(player1, RecordBytes({lost, playingAgain})));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, WithResult(playingAgain, ZONE_LOST));
    ExpectRecord(player1, WithResult(NOTHING_YET, ZONE_WON));
    EXPECT_EQ(CycleLog(), OVER_LOG);
    EXPECT_TRUE(relay->MatchOver());
}

TEST_F(RelayTest, ALosingRecordMakesTheOtherTheWinnerAndEveryLaterCyclePauses) {
    OpenMatch();
    const ZoneInfo lost1 = MakePatternRecord(1, ZONE_LOST);
    ASSERT_TRUE(SendZoneInfo(player1, lost1));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, lost1);
    ExpectRecord(player1, WithResult(NOTHING_YET, ZONE_WON));
    EXPECT_EQ(CycleLog(), OVER_LOG);
    EXPECT_TRUE(relay->MatchOver());

    // Player 2 keeps sending; the match stays over and player 2's record stays the winner's.
    const ZoneInfo playing2 = MakePatternRecord(2, ZONE_PLAYING);
    ASSERT_TRUE(SendZoneInfo(player2, playing2));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, lost1);
    ExpectRecord(player1, WithResult(playing2, ZONE_WON));
    EXPECT_EQ(CycleLog(), OVER_LOG + OVER_LOG);
}

TEST_F(RelayTest, BothLostMakesPlayerTwoTheWinner) {
    OpenMatch();
    const ZoneInfo lost2 = MakePatternRecord(2, ZONE_LOST);
    const ZoneInfo lost1 = MakePatternRecord(1, ZONE_LOST);
    ASSERT_TRUE(SendZoneInfo(player2, lost2));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player1, lost2);
    ExpectRecord(player2, WithResult(NOTHING_YET, ZONE_WON));

    // Player 1 tops out too: its rule comes first and turns player 2's record into the winner's.
    ASSERT_TRUE(SendZoneInfo(player1, lost1));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, lost1);
    ExpectRecord(player1, WithResult(lost2, ZONE_WON));
    EXPECT_EQ(relay->RelayMatch().records[0].result, ZONE_LOST);
    EXPECT_EQ(relay->RelayMatch().records[1].result, ZONE_WON);
}

TEST_F(RelayTest, GarbageRecordsAreRelayedByteForByteAndTriggerNoRule) {
    OpenMatch();
    // Results that are no state, or only look like one in a single byte.
    for (std::int32_t result : {ZONE_WON, 3, -1, INT32_MIN, INT32_MAX, 0x0202, 0x02000000}) {
        ZoneInfoWire garbage{};
        for (std::size_t i = 0; i < garbage.size(); ++i) {
            garbage[i] =
                static_cast<std::uint8_t>((i * 97 + static_cast<std::size_t>(result)) & 0xFF);
        }
        ZoneInfo record = DecodeZoneInfo(garbage);
        record.result = result;
        ASSERT_TRUE(SendZoneInfo(player1, record));
        ASSERT_TRUE(relay->RunCycle());
        ExpectRecord(player2, record);
        ExpectRecord(player1, NOTHING_YET);
    }
    EXPECT_FALSE(relay->MatchOver());
    EXPECT_EQ(CycleLog().find("Game is over!"), std::string::npos);
}

TEST_F(RelayTest, PlayerStalledMidRecordDoesNotHoldUpTheOther) {
    OpenMatch();
    const ZoneInfoWire stalled = EncodeZoneInfo(MakePatternRecord(1));
    ASSERT_TRUE(SendWhole(player1, std::span(stalled).first(400)));
    // The piece alone completes no record: nothing is relayed, nothing written.
    ASSERT_TRUE(relay->RunCycle());
    EXPECT_EQ(CycleLog(), "");
    EXPECT_TRUE(StaysSilent(player2, SILENCE_MS));

    for (int seed = 2; seed < 5; ++seed) {
        ASSERT_TRUE(SendZoneInfo(player2, MakePatternRecord(seed)));
        ASSERT_TRUE(relay->RunCycle());
        ExpectRecord(player1, MakePatternRecord(seed));
        ExpectRecord(player2, NOTHING_YET);
    }
    ASSERT_TRUE(SendWhole(player1, std::span(stalled).subspan(400)));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, MakePatternRecord(1));
    ExpectRecord(player1, MakePatternRecord(4));
    EXPECT_EQ(CycleLog(), SENT_LOG + SENT_LOG + SENT_LOG + SENT_LOG);
}

TEST_F(RelayTest, NoDataWithinTheLimitIsToldAndRelaysNothing) {
    OpenMatch();
    ASSERT_TRUE(relay->RunCycle());
    EXPECT_EQ(CycleLog(), "No date got.\n");
    EXPECT_TRUE(StaysSilent(player1, SILENCE_MS));
    EXPECT_TRUE(StaysSilent(player2, SILENCE_MS));
}

TEST_F(RelayTest, PlayerOneLeavingBeforeTheStartIsReplacedByTheNextClient) {
    StartRelay();
    Socket early = ConnectPlayer();
    ASSERT_TRUE(console.WaitUntilLogEndsWith("Player 1 is Connected\n", RECEIVE_LIMIT_MS));
    NetClose(early);
    // The next client is player 1, and waits for an opponent as the first one did.
    player1 = ConnectPlayer();
    EXPECT_TRUE(console.WaitUntilLogEndsWith("Player 1 is Connected\nPlayer 1 is Connected\n",
                                             RECEIVE_LIMIT_MS))
        << console.Log();
    EXPECT_TRUE(StaysSilent(player1, SILENCE_MS));

    player2 = ConnectPlayer();
    opening.join();
    ExpectStartWord(player1);
    ExpectStartWord(player2);
    EXPECT_EQ(console.Log(), "Server is started.\n"
                             "Player 1 is Connected\n"
                             "Player 1 is Connected\n"
                             "Player 2 is Connected\n"
                             "Game Start!\n");

    // An ordinary match between the two who are there; nobody has won.
    ASSERT_TRUE(SendZoneInfo(player1, MakePatternRecord(1)));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, MakePatternRecord(1));
    ExpectRecord(player1, NOTHING_YET);
    EXPECT_FALSE(relay->MatchOver());
}

TEST_F(RelayTest, RecordsOfAPlayerOneThatStartedAloneAreRelayedOnceTheMatchStarts) {
    // A client whose wait for the start word ran out plays alone and sends records while the
    // server still waits for player 2; it stays player 1.
    StartRelay(30s);
    player1 = ConnectPlayer();
    ASSERT_TRUE(SendWhole(player1, RecordBytes({MakePatternRecord(1), MakePatternRecord(2)})));
    ASSERT_TRUE(console.WaitUntilLogEndsWith("Player 1 is Connected\n", RECEIVE_LIMIT_MS));
    EXPECT_TRUE(StaysSilent(player1, SILENCE_MS));
    player2 = ConnectPlayer();
    opening.join();
    ExpectStartWord(player1);
    ExpectStartWord(player2);
    ASSERT_EQ(console.Log(), OPENING_LOG);

    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, MakePatternRecord(2));
    ExpectRecord(player1, NOTHING_YET);
    EXPECT_EQ(CycleLog(), SENT_LOG);
}

namespace {

enum class Leave { CLOSE, RESET, LET_GO };

struct LeaveCase {
    const char* name;
    Leave leave;
    std::size_t leaver; // 0 for player 1, 1 for player 2
};

// Every way a player's connection can end during play, for either player.
const LeaveCase LEAVE_CASES[] = {
    {"player 1 closes", Leave::CLOSE, 0},
    {"player 2 closes", Leave::CLOSE, 1},
    {"player 1 resets", Leave::RESET, 0},
    {"player 2 resets", Leave::RESET, 1},
    {"player 1 stops reading and is let go", Leave::LET_GO, 0},
    {"player 2 stops reading and is let go", Leave::LET_GO, 1},
};

// Names each case in the test's output.
void PrintTo(const LeaveCase& leaveCase, std::ostream* out) {
    *out << leaveCase.name;
}

constexpr std::chrono::milliseconds SHORT_DEAD_LINK_LIMIT{1000};
constexpr int SMALL_RECEIVE_BUFFER = 4096;

class LeaveTest : public RelayTest, public ::testing::WithParamInterface<LeaveCase> {
  protected:
    // Both players connected, each with a small receive buffer, as a hung client's soon is full.
    void OpenMatchWithSmallBuffers() {
        OpenMatchWith(Uncapped(RelaySettings{0, 300ms, SHORT_DEAD_LINK_LIMIT}), clock,
                      SMALL_RECEIVE_BUFFER);
    }

    Socket& Player(std::size_t index) { return index == 0 ? player1 : player2; }

    // The leaver has stopped reading; the other player sends a record every frame (16 ms on the
    // relay's clock, which moves only by hand) and reads what it is sent, until the relay has let
    // the leaver go (at most 10 s) and nothing more comes. The last record the other player was
    // sent.
    std::optional<ZoneInfo> StayUntilLetGo(std::size_t leaver) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        std::optional<ZoneInfo> last;
        for (int seed = 100; !relay->PlayerGone(leaver) && std::chrono::steady_clock::now() < end;
             ++seed) {
            clock.Advance(16ms);
            EXPECT_TRUE(SendZoneInfo(Player(1 - leaver), MakePatternRecord(seed)));
            EXPECT_TRUE(relay->RunCycle());
            last = RecvRecordWithin(Player(1 - leaver), RECEIVE_LIMIT_MS);
            EXPECT_TRUE(last.has_value());
        }
        EXPECT_TRUE(relay->PlayerGone(leaver)) << "not let go within 10 s";
        for (int read = 0; read < 100; ++read) {
            std::optional<ZoneInfo> more = RecvRecordWithin(Player(1 - leaver), SILENCE_MS);
            if (!more) {
                break;
            }
            last = more;
        }
        return last;
    }
};

} // namespace

TEST_P(LeaveTest, APlayerWhoLeavesDuringPlayLosesWithItsLastWellAndTheOtherIsToldAtOnce) {
    const LeaveCase& leaveCase = GetParam();
    SCOPED_TRACE(leaveCase.name);
    const std::size_t leaver = leaveCase.leaver;
    const std::size_t stayer = 1 - leaver;
    OpenMatchWithSmallBuffers();
    const ZoneInfo lastOfLeaver = MakePatternRecord(1);
    const ZoneInfo ofStayer = MakePatternRecord(2);
    ASSERT_TRUE(SendZoneInfo(Player(leaver), lastOfLeaver));
    ASSERT_TRUE(relay->RunCycle());
    ASSERT_TRUE(SendZoneInfo(Player(stayer), ofStayer));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(Player(stayer), lastOfLeaver);
    ExpectRecord(Player(stayer), lastOfLeaver);
    if (leaveCase.leave == Leave::CLOSE) {
        // Read up: closing with nothing unread ends the connection in order.
        ExpectRecord(Player(leaver), NOTHING_YET);
        ExpectRecord(Player(leaver), ofStayer);
    } else {
        // Closing with bytes unread resets the connection.
        ASSERT_TRUE(ReadableWithin(Player(leaver), RECEIVE_LIMIT_MS));
    }
    const std::string before = CycleLog();
    ASSERT_EQ(before, SENT_LOG + SENT_LOG);

    if (leaveCase.leave == Leave::LET_GO) {
        // The last record the stayer is sent is the leaver's well, lost.
        const std::optional<ZoneInfo> last = StayUntilLetGo(leaver);
        ASSERT_TRUE(last.has_value());
        EXPECT_TRUE(SameRecord(*last, WithResult(lastOfLeaver, ZONE_LOST)));
        EXPECT_TRUE(SeesEndWithin(Player(leaver), RECEIVE_LIMIT_MS));
    } else {
        NetClose(Player(leaver));
        Player(leaver) = Socket{};
        // The cycle that finds the end relays at once, though it took no record.
        ASSERT_TRUE(relay->RunCycle());
        ExpectRecord(Player(stayer), WithResult(lastOfLeaver, ZONE_LOST));
        EXPECT_EQ(CycleLog(), before + OVER_LOG);
    }
    EXPECT_TRUE(relay->MatchOver());
    EXPECT_EQ(relay->RelayMatch().records[leaver].result, ZONE_LOST);
    EXPECT_EQ(relay->RelayMatch().records[stayer].result, ZONE_WON);

    // The stayer plays on as the winner of a decided match.
    const ZoneInfo later = MakePatternRecord(3);
    ASSERT_TRUE(SendZoneInfo(Player(stayer), later));
    const std::string beforeLater = CycleLog();
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(Player(stayer), WithResult(lastOfLeaver, ZONE_LOST));
    EXPECT_TRUE(SameRecord(relay->RelayMatch().records[stayer], WithResult(later, ZONE_WON)));
    EXPECT_EQ(CycleLog(), beforeLater + OVER_LOG);
}

INSTANTIATE_TEST_SUITE_P(EveryEnd, LeaveTest, ::testing::ValuesIn(LEAVE_CASES));

namespace {

// The relay's watch on a player who has stopped reading, with the program's dead-link limit of
// 20 s, on a clock that stands still unless the test moves it: the bytes waiting for the player all
// stop at one known moment.
class StallWatchTest : public RelayTest {
  protected:
    void TearDown() override {
        RelayTest::TearDown();
        relay.reset(); // before the clock it reads
    }

    // Player 1 sends a record, the relay runs a cycle, and player 1 reads what it is sent.
    void CycleWithPlayerOne(int seed, const ZoneInfo& toPlayerOne) {
        ASSERT_TRUE(SendZoneInfo(player1, MakePatternRecord(seed)));
        ASSERT_TRUE(relay->RunCycle());
        ExpectRecord(player1, toPlayerOne);
    }

    ManualClock stillClock{ManualClock::Sleeps::KEEP_TIME};
};

} // namespace

TEST_F(StallWatchTest, APlayerIsLetGoOnceItsSocketHasTakenNothingForTwentySeconds) {
    OpenMatchWith(Uncapped(RelaySettings{0, 300ms}), stillClock, SMALL_RECEIVE_BUFFER);
    // Player 2 never reads: far more records than its buffers and the relay's hold are relayed to
    // it, all at the same moment.
    for (int seed = 100; seed < 400; ++seed) {
        CycleWithPlayerOne(seed, NOTHING_YET);
    }
    ASSERT_FALSE(relay->PlayerGone(1));
    stillClock.Advance(20s - 1ms);
    CycleWithPlayerOne(400, NOTHING_YET);
    EXPECT_FALSE(relay->PlayerGone(1)) << "let go before the limit";
    EXPECT_FALSE(relay->MatchOver());
    stillClock.Advance(1ms);
    CycleWithPlayerOne(401, WithResult(NOTHING_YET, ZONE_LOST));
    EXPECT_TRUE(relay->PlayerGone(1)) << "still held at the limit";
    EXPECT_TRUE(relay->MatchOver());
    EXPECT_FALSE(relay->PlayerGone(0));
    EXPECT_EQ(relay->RelayMatch().records[0].result, ZONE_WON);
}

TEST_F(RelayTest, PlayerLeavingMidRecordLosesWithItsLastWholeWell) {
    OpenMatch();
    const ZoneInfo last1 = MakePatternRecord(1);
    ASSERT_TRUE(SendZoneInfo(player1, last1));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, last1);
    ExpectRecord(player1, NOTHING_YET);

    // Player 1 sends one more whole record and half of the next, and leaves.
    const ZoneInfo newest1 = MakePatternRecord(8);
    const ZoneInfoWire piece = EncodeZoneInfo(MakePatternRecord(9));
    ASSERT_TRUE(SendZoneInfo(player1, newest1));
    ASSERT_TRUE(SendWhole(player1, std::span(piece).first(500)));
    NetClose(player1);
    player1 = Socket{};
    // One cycle takes in the record, the piece and the end of the connection.
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, WithResult(newest1, ZONE_LOST));
    // Every record now goes to a closed connection as well; the relay (and this process) goes on.
    for (int seed = 2; seed < 5; ++seed) {
        ASSERT_TRUE(SendZoneInfo(player2, MakePatternRecord(seed)));
        ASSERT_TRUE(relay->RunCycle());
        ExpectRecord(player2, WithResult(newest1, ZONE_LOST));
    }
    ASSERT_TRUE(relay->RunCycle());
    EXPECT_EQ(CycleLog(), SENT_LOG + OVER_LOG + OVER_LOG + OVER_LOG + OVER_LOG + "No date got.\n");
}

TEST_F(RelayTest, PlayerLeavingAfterTheMatchIsDecidedChangesNothing) {
    OpenMatch();
    // Player 2 tops out, which makes player 1 the winner; then the winner leaves.
    const ZoneInfo won1 = MakePatternRecord(1, ZONE_WON);
    const ZoneInfo lost2 = MakePatternRecord(2, ZONE_LOST);
    ASSERT_TRUE(SendZoneInfo(player2, lost2));
    ASSERT_TRUE(relay->RunCycle());
    ASSERT_TRUE(SendZoneInfo(player1, won1));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player1, lost2);
    ExpectRecord(player1, lost2);
    ExpectRecord(player2, WithResult(NOTHING_YET, ZONE_WON));
    ExpectRecord(player2, won1);
    NetClose(player1);
    player1 = Socket{};

    // The end is found and relays nothing; the winner's last record stays the winner's.
    ASSERT_TRUE(relay->RunCycle());
    EXPECT_TRUE(StaysSilent(player2, SILENCE_MS));
    ASSERT_TRUE(SendZoneInfo(player2, lost2));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, won1);
    EXPECT_EQ(relay->RelayMatch().records[0].result, ZONE_WON);
    EXPECT_EQ(relay->RelayMatch().records[1].result, ZONE_LOST);
    EXPECT_EQ(CycleLog(), OVER_LOG + OVER_LOG + OVER_LOG);
}

TEST_F(RelayTest, BothPlayersGoneDecideOnceAndThenWaitTheLimitEachCycle) {
    OpenMatch();
    NetClose(player1);
    NetClose(player2);
    player1 = Socket{};
    player2 = Socket{};
    for (int cycle = 0; cycle < 4; ++cycle) {
        ASSERT_TRUE(relay->RunCycle());
    }
    // The first end found decides the match, once; every later cycle is a full wait with nothing
    // to relay. Player 1's end is looked at first when both are there.
    EXPECT_EQ(CycleLog(), OVER_LOG + "No date got.\nNo date got.\nNo date got.\n");
    EXPECT_EQ(relay->RelayMatch().records[0].result, ZONE_LOST);
    EXPECT_EQ(relay->RelayMatch().records[1].result, ZONE_WON);
}

TEST_F(RelayTest, AThirdClientIsNeverAcceptedNorSentAnything) {
    OpenMatch();
    Socket third = ConnectLoopback(relay->ListeningPort());
    ASSERT_TRUE(third.IsValid()); // the connection waits in the backlog
    ASSERT_TRUE(SendZoneInfo(player1, MakePatternRecord(1)));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, MakePatternRecord(1));
    EXPECT_TRUE(StaysSilent(third, SILENCE_MS));
    NetClose(third);
}

TEST_F(RelayTest, SecondRelayOnATakenPortFailsItsAcceptAndThenItsWait) {
    StartRelay();
    RecordingConsole secondConsole;
    MatchRelay second(RelaySettings{relay->ListeningPort(), 300ms}, secondConsole.Bind(), clock);
    second.WaitForPlayers();
    EXPECT_EQ(second.ListeningPort(), 0);
    EXPECT_EQ(secondConsole.Log(), "Server is started.\nAccept player1 is error!\n[read]");
    EXPECT_FALSE(second.RunCycle());
    EXPECT_EQ(secondConsole.Log(),
              "Server is started.\nAccept player1 is error!\n[read]Select error!\n[read]");

    // The port still belongs to the first relay.
    player1 = ConnectPlayer();
    player2 = ConnectPlayer();
}

// With the program's cap, on the clock that stands still: player 1's record comes within its cap
// together with the end of its connection, in a decided match. The record still goes once the cap
// has passed, though nothing more can come from that player to end the wait.
TEST_F(RelayTest, TheLastRecordOfAPlayerWhoLeavesUnderItsCapGoesWhenTheCapHasPassed) {
    OpenMatchWith(RelaySettings{0, 300ms}, clock, 65536);
    const ZoneInfo lost2 = MakePatternRecord(2, ZONE_LOST);
    const ZoneInfo first1 = MakePatternRecord(3);
    const ZoneInfo last1 = MakePatternRecord(4);
    ASSERT_TRUE(SendZoneInfo(player2, lost2));
    ASSERT_TRUE(relay->RunCycle());
    ASSERT_TRUE(SendZoneInfo(player1, first1));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, WithResult(NOTHING_YET, ZONE_WON));
    ExpectRecord(player2, WithResult(first1, ZONE_WON));
    // Read up, so that the close ends the connection in order.
    ExpectRecord(player1, lost2);
    ExpectRecord(player1, lost2);
    ASSERT_TRUE(SendZoneInfo(player1, last1));
    NetClose(player1);
    player1 = Socket{};
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player2, WithResult(last1, ZONE_WON));
    EXPECT_EQ(CycleLog(), OVER_LOG + OVER_LOG + OVER_LOG);
}
