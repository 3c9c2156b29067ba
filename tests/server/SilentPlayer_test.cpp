// Players from whom nothing comes, on the scripted sockets (platform/fake/ScriptedNet.h) with a
// clock that only the test moves. Each arrival of the script happens during one wait of the relay;
// a silence is a wait in which nothing comes, which the relay counts as lasting until its wake-up.
// Connections 0 and 1 are the first match's players 1 and 2, 2 and 3 the next match's. Once the
// script is over every peer counts as having closed its end: a script that is to leave its players
// in ends with a silence, which the wait after the last cycle takes. The limits are the program's:
// 30 s for a wait and for a player's silence, 20 s for a socket that takes nothing.

#include "platform/fake/ScriptedNet.h"
#include "server/MatchHost.h"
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
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A cycle that relays in a decided match on a server that hosts match after match.
const std::string OVER_ONCE_LOG = "Game is over!\nSend zone infomation to player.\n";

Arrival RecordFrom(int connection, const ZoneInfo& record) {
    return Arrival{connection, ArrivalKind::BYTES, RecordBytes({record})};
}

Arrival PieceFrom(int connection, const ZoneInfo& record, std::size_t bytes) {
    Bytes piece = RecordBytes({record});
    piece.resize(bytes);
    return Arrival{connection, ArrivalKind::BYTES, piece};
}

Arrival Silence() {
    return Arrival{0, ArrivalKind::SILENCE, {}};
}

Arrival CloseOf(int connection) {
    return Arrival{connection, ArrivalKind::CLOSE, {}};
}

// What a player is sent: the speed byte 0 and the start word 0, then the records.
Bytes Sent(std::initializer_list<ZoneInfo> records) {
    Bytes bytes(5, 0);
    const Bytes recordBytes = RecordBytes(records);
    bytes.insert(bytes.end(), recordBytes.begin(), recordBytes.end());
    return bytes;
}

class SilentPlayerTest : public ::testing::Test {
  protected:
    void TearDown() override {
        relay.reset();
        ScriptedNetReset({});
    }

    // The script from its first arrival, and a relay with the program's limits whose opening has
    // taken connections 0 and 1.
    void OpenMatch(std::vector<Arrival> script, bool pauseWhenOver = true) {
        ScriptedNetReset(std::move(script));
        RelaySettings settings;
        settings.pauseWhenOver = pauseWhenOver;
        relay = std::make_unique<MatchRelay>(settings, console.Bind(), clock);
        relay->WaitForPlayers();
        ASSERT_EQ(console.Log(), OPENING_LOG);
    }

    std::string CycleLog() const { return console.Log().substr(OPENING_LOG.size()); }

    // Time passes only where the test moves it: a cycle's pause takes none.
    ManualClock clock{ManualClock::Sleeps::KEEP_TIME};
    RecordingConsole console;
    std::unique_ptr<MatchRelay> relay;
};

struct SilentCase {
    const char* name;
    std::size_t silent; // 0 for player 1, 1 for player 2
};

void PrintTo(const SilentCase& silentCase, std::ostream* out) {
    *out << silentCase.name;
}

class OneSilentTest : public SilentPlayerTest, public ::testing::WithParamInterface<SilentCase> {};

} // namespace

// The other player sends a record at 0, 10, 20 and 29.999 s after the start; then nothing comes,
// and the wait runs out at the silent player's limit. The other player's own limit is 30 s after
// its last record: a wait that ran on to the end of the cycle's 30 s would let it go as well.
TEST_P(OneSilentTest, IsLetGoThirtySecondsAfterTheStartAndLosesWhileTheOtherPlaysOn) {
    const std::size_t silent = GetParam().silent;
    const std::size_t stayer = 1 - silent;
    const int from = static_cast<int>(stayer);
    const ZoneInfo records[] = {MakePatternRecord(1), MakePatternRecord(2), MakePatternRecord(3),
                                MakePatternRecord(4), MakePatternRecord(5)};
    OpenMatch({RecordFrom(from, records[0]), RecordFrom(from, records[1]),
               RecordFrom(from, records[2]), RecordFrom(from, records[3]), Silence(),
               RecordFrom(from, records[4]), Silence()});
    const Clock::Duration pauses[] = {0s, 10s, 10s, 10s - 1ms};
    for (const Clock::Duration pause : pauses) {
        clock.Advance(pause);
        ASSERT_TRUE(relay->RunCycle());
        EXPECT_FALSE(relay->PlayerGone(silent)) << "let go before its limit";
    }
    EXPECT_EQ(CycleLog(), SENT_LOG + SENT_LOG + SENT_LOG + SENT_LOG);

    // The silence: the silent player is let go, loses with the well it never sent, and the other
    // player is told at once.
    ASSERT_TRUE(relay->RunCycle());
    EXPECT_TRUE(relay->PlayerGone(silent));
    EXPECT_FALSE(relay->PlayerGone(stayer)) << "the other player was let go too";
    EXPECT_TRUE(relay->MatchOver());
    EXPECT_TRUE(
        SameRecord(relay->RelayMatch().records[silent], WithResult(NOTHING_YET, ZONE_LOST)));
    EXPECT_TRUE(SameRecord(relay->RelayMatch().records[stayer], WithResult(records[3], ZONE_WON)));
    EXPECT_EQ(CycleLog(), SENT_LOG + SENT_LOG + SENT_LOG + SENT_LOG + OVER_LOG);

    // The other player plays on as the winner; nothing more goes to the one let go.
    ASSERT_TRUE(relay->RunCycle());
    EXPECT_TRUE(SameRecord(relay->RelayMatch().records[stayer], WithResult(records[4], ZONE_WON)));
    const ZoneInfo lost = WithResult(NOTHING_YET, ZONE_LOST);
    EXPECT_EQ(ScriptedSent(static_cast<int>(stayer)),
              Sent({NOTHING_YET, NOTHING_YET, NOTHING_YET, NOTHING_YET, lost, lost}));
    EXPECT_EQ(ScriptedSent(static_cast<int>(silent)),
              Sent({records[0], records[1], records[2], records[3]}));
}

INSTANTIATE_TEST_SUITE_P(EitherPlayer, OneSilentTest,
                         ::testing::Values(SilentCase{"player 1 silent", 0},
                                           SilentCase{"player 2 silent", 1}));

// Neither player sends anything: both are let go when the first wait runs out, player 1 looked
// at first, and the next match starts with neither the results nor the silence of this one.
TEST_F(SilentPlayerTest, BothSilentAreLetGoAndTheNextMatchStartsAfresh) {
    const ZoneInfo fromNext = MakePatternRecord(7);
    OpenMatch({Silence(), RecordFrom(2, fromNext), Silence()}, false);
    ASSERT_TRUE(relay->RunCycle());
    ASSERT_TRUE(relay->BothPlayersGone());
    EXPECT_EQ(relay->RelayMatch().records[0].result, ZONE_LOST);
    EXPECT_EQ(relay->RelayMatch().records[1].result, ZONE_WON);
    EXPECT_EQ(CycleLog(), OVER_ONCE_LOG);
    EXPECT_EQ(ScriptedSent(0), Sent({}));
    EXPECT_EQ(ScriptedSent(1), Sent({}));

    // As HostMatches goes on: the next two connections, 40 s on.
    relay->NextMatch();
    clock.Advance(40s);
    relay->WaitForPlayers();
    ASSERT_EQ(console.Log(), OPENING_LOG + OVER_ONCE_LOG + OPENING_LOG.substr(19));
    ASSERT_TRUE(relay->RunCycle());
    EXPECT_FALSE(relay->PlayerGone(0));
    EXPECT_FALSE(relay->PlayerGone(1));
    EXPECT_FALSE(relay->MatchOver());
    EXPECT_EQ(ScriptedSent(3), Sent({fromNext}));
    EXPECT_EQ(ScriptedSent(2), Sent({NOTHING_YET}));
}

// A decided match: player 2 has topped out, and keeps sending its lost record every 10 s as a
// decided client does; player 1, the winner, sends nothing. It is let go 30 s after the start, and
// that changes nothing: both results stay, and nothing is relayed for it.
TEST_F(SilentPlayerTest, ASilentPlayerLetGoAfterTheDecisionChangesNothing) {
    const ZoneInfo lost = MakePatternRecord(2, ZONE_LOST);
    const ZoneInfo won = WithResult(NOTHING_YET, ZONE_WON);
    OpenMatch({RecordFrom(1, lost), RecordFrom(1, lost), RecordFrom(1, lost), Silence(),
               RecordFrom(1, lost), Silence()});
    for (const Clock::Duration pause : {0s, 10s, 10s}) {
        clock.Advance(pause);
        ASSERT_TRUE(relay->RunCycle());
    }
    ASSERT_TRUE(relay->MatchOver());
    ASSERT_FALSE(relay->PlayerGone(0));

    // The silence runs out at player 1's limit, 30 s; the cycle goes on waiting and relays the
    // record that comes next.
    ASSERT_TRUE(relay->RunCycle());
    EXPECT_TRUE(relay->PlayerGone(0));
    EXPECT_FALSE(relay->PlayerGone(1));
    EXPECT_TRUE(SameRecord(relay->RelayMatch().records[0], won));
    EXPECT_TRUE(SameRecord(relay->RelayMatch().records[1], lost));
    EXPECT_EQ(CycleLog(), OVER_LOG + OVER_LOG + OVER_LOG + OVER_LOG);
    EXPECT_EQ(ScriptedSent(1), Sent({won, won, won, won}));
    EXPECT_EQ(ScriptedSent(0), Sent({lost, lost, lost}));
}

// Hosting two matches. In the first, player 1 sends a record, player 2 tops out, player 1 leaves;
// player 2 plays on with a record and the piece of another before it leaves too, with a full
// socket all along. Only then does the next match start, and from nothing of the first: its
// records, results, unfinished pieces and unsent bytes are gone. The script's end closes both of
// its players, player 1 looked at first.
TEST_F(SilentPlayerTest, AHostedMatchEndsOnlyOnceBothHaveLeftAndTheNextStartsClean) {
    const ZoneInfo first = MakePatternRecord(1);
    const ZoneInfo lost = MakePatternRecord(2, ZONE_LOST);
    const ZoneInfo later = MakePatternRecord(3, ZONE_LOST);
    const ZoneInfo fromNext = MakePatternRecord(5);
    ScriptedNetReset({RecordFrom(0, first), RecordFrom(1, lost), CloseOf(0), RecordFrom(1, later),
                      PieceFrom(1, MakePatternRecord(4), 400), CloseOf(1), RecordFrom(3, fromNext),
                      Silence()});
    ScriptedSendRoom(1, 0);
    RelaySettings settings;
    settings.pauseWhenOver = false;
    relay = std::make_unique<MatchRelay>(settings, console.Bind(), clock);
    EXPECT_EQ(HostMatches(*relay, 2), 0);

    // Player 2 was read to its end, its records relayed after player 1 had left.
    EXPECT_EQ(ScriptedReceived(1), 2 * ZONE_INFO_BYTES + 400);
    EXPECT_EQ(ScriptedSent(0), Sent({NOTHING_YET, lost, later}));
    EXPECT_EQ(ScriptedSent(1), Sent({}));
    EXPECT_EQ(ScriptedSent(3), Sent({NOTHING_YET, WithResult(NOTHING_YET, ZONE_LOST)}));
    EXPECT_EQ(ScriptedSent(2), Sent({fromNext, WithResult(fromNext, ZONE_WON)}));
    const std::string match = "Player 1 is Connected\nPlayer 2 is Connected\nGame Start!\n";
    EXPECT_EQ(console.Log(), "Server is started.\n" + match + SENT_LOG + OVER_ONCE_LOG + SENT_LOG +
                                 match + SENT_LOG + OVER_ONCE_LOG);
}
