// How the relay paces its cycles, on the scripted sockets (platform/fake/ScriptedNet.h) with a
// clock that only waits move: each wait of the relay lets the next arrival happen, and a wait in
// which nothing the relay waits for is ready passes its whole time, on the script's clock and on
// the relay's. Connections 0 and 1 are players 1 and 2; they stay open once the script is over.
//
// Each step of a table moves the time on, lets the players send (one arrival per wait, in the
// order given), and runs one cycle; then it checks the two records the relay holds and last sent
// (player 1's to player 2, player 2's to player 1) and how long the cycle waited for them.

#include "platform/fake/ScriptedDatagram.h"
#include "platform/fake/ScriptedNet.h"
#include "server/MatchRelay.h"
#include "shared/ManualClock.h"
#include "shared/WireFormat.h"
#include "tests/server/RecordingConsole.h"
#include "tests/server/RelayExpectations.h"
#include "tests/support/NetTestKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// A record that a player sends: player 1's seeds are 11 and up, player 2's 21 and up.
struct Send {
    int connection;
    int seed;
    std::int32_t result = ZONE_PLAYING;
};

struct Step {
    int afterMs;             // time that passes before the sends
    std::vector<Send> sends; // arrivals, one per wait of the relay
    int record0;             // seed of player 1's latest record after the cycle; 0: nothing yet
    int record1;
    int waitedMs; // time the cycle passed in its waits
};

ZoneInfo Record(int seed, std::int32_t result = ZONE_PLAYING) {
    return seed == 0 ? WithResult(NOTHING_YET, result) : MakePatternRecord(seed, result);
}

// The last whole record sent on the connection; nothing yet: the empty record.
ZoneInfo LastSent(int connection) {
    const std::vector<std::uint8_t> sent = ScriptedSent(connection);
    // The speed byte and the start word come first.
    if (sent.size() < 5 + ZONE_INFO_BYTES) {
        return NOTHING_YET;
    }
    ZoneInfoWire wire{};
    std::copy(sent.end() - ZONE_INFO_BYTES, sent.end(), wire.begin());
    return DecodeZoneInfo(wire);
}

class RelayPaceTest : public ::testing::Test {
  protected:
    void TearDown() override {
        relay.reset();
        ScriptedWaitPasses({});
        ScriptedNetReset({});
    }

    // A relay with the program's limits and the given pause per cycle, its match open.
    void OpenMatch(milliseconds cycleSleep) {
        ScriptedNetReset({}, ScriptEnd::PEERS_STAY_OPEN);
        ScriptedWaitPasses([this](milliseconds passed) { clock.Advance(passed); });
        RelaySettings settings;
        settings.cycleSleep = cycleSleep;
        relay = std::make_unique<MatchRelay>(settings, console.Bind(), clock);
        relay->WaitForPlayers();
        ASSERT_EQ(console.Log(), OPENING_LOG);
    }

    // Moves the time on by `afterMs`, lets the sends arrive and runs one cycle; the time that the
    // cycle passed in its waits.
    Clock::Duration Cycle(int afterMs, const std::vector<Send>& sends) {
        clock.Advance(milliseconds(afterMs));
        for (const Send& send : sends) {
            ScriptedArrive(Arrival{send.connection, ArrivalKind::BYTES,
                                   RecordBytes({Record(send.seed, send.result)})});
        }
        const Clock::TimePoint before = clock.Now();
        EXPECT_TRUE(relay->RunCycle());
        return clock.Now() - before;
    }

    // Both records as the relay holds them and as it last sent them.
    void ExpectRecords(const ZoneInfo& record0, const ZoneInfo& record1) {
        EXPECT_TRUE(SameRecord(relay->RelayMatch().records[0], record0));
        EXPECT_TRUE(SameRecord(relay->RelayMatch().records[1], record1));
        EXPECT_TRUE(SameRecord(LastSent(1), record0));
        EXPECT_TRUE(SameRecord(LastSent(0), record1));
    }

    void RunSteps(const std::vector<Step>& steps) {
        for (std::size_t index = 0; index < steps.size(); ++index) {
            const Step& step = steps[index];
            SCOPED_TRACE("step " + std::to_string(index + 1));
            EXPECT_EQ(Cycle(step.afterMs, step.sends), milliseconds(step.waitedMs));
            ExpectRecords(Record(step.record0), Record(step.record1));
        }
    }

    std::string CycleLog() const { return console.Log().substr(OPENING_LOG.size()); }

    std::string SentLines(std::size_t count) const {
        std::string lines;
        for (std::size_t i = 0; i < count; ++i) {
            lines += SENT_LOG;
        }
        return lines;
    }

    // Moves only in the waits (and where a step moves it); a cycle's pause is noted and passes no
    // time, so that a cap applied where none belongs would show as time waited.
    ManualClock clock{ManualClock::Sleeps::KEEP_TIME};
    RecordingConsole console;
    std::unique_ptr<MatchRelay> relay;
};

} // namespace

// Player 1 floods: a record 1 ms after its last relay waits for the end of the 8 ms since then, and
// of several that came meanwhile only the newest goes. Player 2's records go at once, whether
// player 1 is under its cap or not; when both hold one that may go, player 1's goes first.
TEST_F(RelayPaceTest, EachRecordGoesWhenItArrivesAndAFloodingPlayerAtMostEveryEightMilliseconds) {
    OpenMatch(0ms);
    RunSteps({
        {0, {{0, 11}}, 11, 0, 0},           // at once
        {1, {{0, 12}}, 12, 0, 7},           // 1 ms after player 1's last: 7 ms more
        {1, {{0, 13}, {0, 14}}, 14, 0, 7},  // two meanwhile: only the newest
        {0, {{1, 21}, {0, 15}}, 14, 21, 0}, // player 2's at once, while player 1 is capped
        {0, {}, 15, 21, 8},                 // player 1's waiting one at the end of its cap
        {9, {{0, 16}}, 16, 21, 0},          // after a pause, at once again
        {0, {{1, 22}}, 16, 22, 0},          // player 2 is not held by player 1's cap
        {1, {{0, 17}, {1, 23}}, 17, 22, 7}, // both capped, both come: player 1's first...
        {0, {}, 17, 23, 0},                 // ...and player 2's straight after
    });
    EXPECT_EQ(CycleLog(), SentLines(9));
    EXPECT_TRUE(clock.Pauses().empty());
}

// A loss in a record that a newer one replaced under the cap still goes out, with the newest well.
TEST_F(RelayPaceTest, ALossInARecordSupersededUnderTheCapIsRelayed) {
    OpenMatch(0ms);
    EXPECT_EQ(Cycle(0, {{0, 11}}), 0ms);
    EXPECT_EQ(Cycle(2, {{0, 12, ZONE_LOST}, {0, 13}}), 6ms);
    ExpectRecords(Record(13, ZONE_LOST), Record(0, ZONE_WON));
    EXPECT_TRUE(relay->MatchOver());
    EXPECT_EQ(CycleLog(), SENT_LOG + OVER_LOG);
}

// With --pace 16 each cycle sleeps 16 ms first and takes one record, and no cap holds a player:
// records of one player that follow each other closely go in consecutive cycles without a wait.
TEST_F(RelayPaceTest, TheOldPaceSleepsSixteenMillisecondsEveryCycleAndCapsNobody) {
    OpenMatch(16ms);
    RunSteps({
        {0, {{0, 11}}, 11, 0, 0},
        {1, {{0, 12}}, 12, 0, 0},
        {0, {{0, 13}, {1, 21}}, 13, 0, 0},
        {0, {}, 13, 21, 0},
        {1, {{1, 22}}, 13, 22, 0},
    });
    EXPECT_EQ(clock.Pauses(), std::vector<milliseconds>(5, 16ms));
    EXPECT_EQ(CycleLog(), SentLines(5));
}

// A player who sends nothing for a while is not capped: the cap counts from its last relay.
TEST_F(RelayPaceTest, TheCapCountsFromThePlayersLastRelay) {
    OpenMatch(0ms);
    RunSteps({
        {0, {{0, 11}}, 11, 0, 0},
        {8, {{0, 12}}, 12, 0, 0}, // exactly 8 ms later: at once
        {7, {{0, 13}}, 13, 0, 1}, // 7 ms later: 1 ms more
    });
}
