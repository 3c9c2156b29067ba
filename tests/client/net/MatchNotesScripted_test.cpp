// What the network cycle notes for the main thread beyond the records, on the scripted sockets: a
// start word that comes after the match began without it, and an opponent who left.

#include "client/match/MatchRecords.h"
#include "client/net/NetworkCycle.h"
#include "platform/fake/ScriptedNet.h"
#include "tests/support/NetTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace {

Arrival Bytes(std::vector<std::uint8_t> bytes) {
    return Arrival{0, ArrivalKind::BYTES, std::move(bytes)};
}

class NotedByTheCycle : public ::testing::Test {
  protected:
    void SetUp() override { InitMatchRecords(match); }
    void TearDown() override { ScriptedNetReset({}); }

    void Start(std::vector<Arrival> script, bool startWordPending) {
        ScriptedNetReset(std::move(script));
        link = MakeNetworkLink(ScriptedConnection(0), match, startWordPending);
    }

    MatchNotes Notes() {
        std::lock_guard<std::mutex> hold(match.matchLock);
        return match.notes;
    }

    Match match;
    NetworkLink link;
};

// The start word comes in two pieces, the second with the first record: the late start is noted
// in the cycle that completes the word, not before.
TEST_F(NotedByTheCycle, ALateStartWordIsNotedOnceItsLastByteHasCome) {
    std::vector<std::uint8_t> rest = {0x00, 0x00};
    const std::vector<std::uint8_t> record = RecordBytes({MakePatternRecord(3)});
    rest.insert(rest.end(), record.begin(), record.end());
    Start({Bytes({0x00, 0x00}), Bytes(rest)}, true);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_FALSE(Notes().lateStartCame);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_TRUE(Notes().lateStartCame);
    EXPECT_EQ(match.sharedMatch.records[1].cells[5], MakePatternRecord(3).cells[5]);
}

// A match that began with its start word has none to come: its records note no late start.
TEST_F(NotedByTheCycle, RecordsOfAMatchThatBeganWithItsStartWordNoteNoLateStart) {
    Start({Bytes(RecordBytes({MakePatternRecord(1), MakePatternRecord(2)}))}, false);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_FALSE(Notes().lateStartCame);
}

struct LeaveCase {
    const char* name;
    std::int32_t ownBefore;
    std::int32_t incomingResult;
    int blockAt; // storage index of one block in the opponent's well, -1 for none
    bool left;
    std::int32_t ownAfter;
};

class OpponentLeaves : public NotedByTheCycle, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(OpponentLeaves, IsNotedOnlyForALossOnAWellThatNeverToppedOut) {
    const LeaveCase& c = GetParam();
    ZoneInfo incoming = MakeEmptyZoneInfo(0, 1, c.incomingResult);
    // Three rows of stack at the bottom, as a player who left mid-match may have.
    for (int cell = 0; cell < 30; ++cell) {
        incoming.cells[cell] = 2;
    }
    if (c.blockAt >= 0) {
        incoming.cells[c.blockAt] = 4;
    }
    Start({Bytes(RecordBytes({incoming}))}, false);
    {
        std::lock_guard<std::mutex> hold(match.matchLock);
        StoreOwnResult(match.sharedMatch, c.ownBefore);
    }
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_EQ(Notes().opponentLeft, c.left);
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), c.ownAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Records, OpponentLeaves,
    ::testing::Values(
        LeaveCase{"LossWithAnEmptyTopRowIsALeave", ZONE_PLAYING, ZONE_LOST, -1, true, ZONE_WON},
        LeaveCase{"LossWithABlockBelowTheTopRowIsALeave", ZONE_PLAYING, ZONE_LOST, 189, true,
                  ZONE_WON},
        LeaveCase{"LossWithABlockAtTheTopRowsLeftEndIsATopOut", ZONE_PLAYING, ZONE_LOST, 190, false,
                  ZONE_WON},
        LeaveCase{"LossWithABlockAtTheTopRowsRightEndIsATopOut", ZONE_PLAYING, ZONE_LOST, 199,
                  false, ZONE_WON},
        LeaveCase{"ALossAfterTheOwnLossIsNoLeave", ZONE_LOST, ZONE_LOST, -1, false, ZONE_WON},
        LeaveCase{"ALossAfterTheWinIsNoLeave", ZONE_WON, ZONE_LOST, -1, false, ZONE_WON},
        LeaveCase{"TheOpponentsWinIsNoLeave", ZONE_PLAYING, ZONE_WON, -1, false, ZONE_LOST},
        LeaveCase{"PlayOnIsNoLeave", ZONE_PLAYING, ZONE_PLAYING, -1, false, ZONE_PLAYING}),
    [](const ::testing::TestParamInfo<LeaveCase>& testCase) { return testCase.param.name; });

// The bot's link, and any made by hand without notes, only plays the records.
TEST_F(NotedByTheCycle, ALinkWithoutNotesAppliesTheRecordsAlone) {
    Start(
        {Bytes({0x00, 0x00, 0x00, 0x00}), Bytes(RecordBytes({MakeEmptyZoneInfo(0, 1, ZONE_LOST)}))},
        true);
    link.notes = nullptr;
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_FALSE(Notes().lateStartCame);
    EXPECT_FALSE(Notes().opponentLeft);
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_WON);
}

} // namespace
