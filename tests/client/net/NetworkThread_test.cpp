// The network cycle against a real loopback connection: the test plays the server.
#include "client/match/MatchRecords.h"
#include "client/net/NetworkThread.h"
#include "shared/MessageIo.h"
#include "shared/WireFormat.h"
#include "tests/support/NetTestKit.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

namespace {

// Calls RunNetworkCycle directly, with no thread started, so a test decides what happens between
// one cycle and the next. The fixture opens a connected pair of sockets, gives one end to the link
// and keeps the other to play the server: what the test sends there is the cycle's input, what it
// reads there is the cycle's output. The rest is checked in match.sharedMatch, where record 0 is
// the own one and record 1 the opponent's. Tests change those records under matchLock and let it
// go before they run a cycle.
class NetworkCycle : public ::testing::Test {
  protected:
    void SetUp() override {
        InitMatchRecords(match);
        std::optional<LoopbackPair> opened = OpenLoopbackPair();
        ASSERT_TRUE(opened.has_value());
        pair = *opened;
        // The client's end is `receiver`, the test's (the server's) end is `sender`.
        link = MakeNetworkLink(pair.receiver, match, false);
    }
    // Closes both ends through the fixture's copy, so a test that closes one itself must put an
    // empty Socket in its place, or the same handle would be closed twice.
    void TearDown() override { CloseLoopbackPair(pair); }

    Socket Server() const { return pair.sender; }

    // Sets the cell and the flag under one hold of the lock. With `changed` at 1 the next cycle
    // sends the own record; with 0 it sends nothing, which leaves a test with the receiving side
    // alone.
    void SetOwnWell(std::int32_t value, std::int32_t changed) {
        std::lock_guard<std::mutex> hold(match.matchLock);
        match.sharedMatch.records[0].cells[0] = value;
        match.sharedMatch.records[0].changed = changed;
    }

    // The cycle reaches these records through the link, so match is declared first and outlives
    // it.
    Match match;
    LoopbackPair pair;
    NetworkLink link;
};

TEST_F(NetworkCycle, FirstCycleSendsTheOwnRecordAndClearsChanged) {
    SetOwnWell(4, 1);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    std::optional<ZoneInfo> sent = RecvRecordWithin(Server(), 2000);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->zoneId, 0);
    EXPECT_EQ(sent->cells[0], 4);
    EXPECT_EQ(sent->cells[1], EMPTY_CELL);
    // The record on the wire still says 1 while the own flag reads 0 below: the copy is taken
    // before the flag is cleared.
    EXPECT_EQ(sent->changed, 1);
    EXPECT_EQ(sent->result, ZONE_PLAYING);
    EXPECT_EQ(match.sharedMatch.records[0].changed, 0);
}

TEST_F(NetworkCycle, SendsNothingWhenNotChangedAndOneRecordForSeveralChanges) {
    SetOwnWell(1, 0);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_TRUE(StaysSilent(Server(), 100));

    SetOwnWell(2, 1);
    // The flag is no counter: two changes before one cycle merge, so 3 goes out and 2 is never
    // sent.
    SetOwnWell(3, 1);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    std::optional<ZoneInfo> sent = RecvRecordWithin(Server(), 2000);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->cells[0], 3);
    EXPECT_TRUE(StaysSilent(Server(), 100));
}

// Both records have come before the cycle: it applies the newest, and the next cycle finds none.
TEST_F(NetworkCycle, TakesTheNewestRecordThatHasCome) {
    SetOwnWell(EMPTY_CELL, 0);
    ASSERT_TRUE(SendZoneInfo(Server(), MakePatternRecord(1)));
    ASSERT_TRUE(SendZoneInfo(Server(), MakePatternRecord(2)));
    // Sent bytes need not be readable at the other end at once, so the test waits for the link's
    // socket to have something before it runs the cycle.
    ASSERT_FALSE(StaysSilent(link.serverSocket, 2000));

    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_EQ(match.sharedMatch.records[1].cells[7], MakePatternRecord(2).cells[7]);
    {
        std::lock_guard<std::mutex> hold(match.matchLock);
        // Wipes the applied cell as a marker: a record still left in the stream would make the
        // next cycle write its pattern here again.
        match.sharedMatch.records[1].cells[7] = EMPTY_CELL;
    }
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_EQ(match.sharedMatch.records[1].cells[7], EMPTY_CELL);
    // The opponent record's zone id, changed and result words never land in record 1.
    EXPECT_EQ(match.sharedMatch.records[1].zoneId, 1);
    EXPECT_EQ(match.sharedMatch.records[1].result, ZONE_PLAYING);
}

// `incoming` is the result word as it stands in the opponent's record, so it is mirrored: a 2
// makes the own result won, a 1 makes it lost.
struct ReceiverCase {
    std::int32_t ownBefore;
    std::int32_t incoming;
    std::int32_t ownAfter;
};

class NetworkCycleReceiverRule : public NetworkCycle,
                                 public ::testing::WithParamInterface<ReceiverCase> {};

TEST_P(NetworkCycleReceiverRule, AppliesTheReceiverRuleToTheOwnResult) {
    const ReceiverCase& c = GetParam();
    SetOwnWell(EMPTY_CELL, 0);
    {
        // SetOwnWell locks for itself and a std::mutex cannot be taken twice by one thread, so
        // this hold starts after that call has returned.
        std::lock_guard<std::mutex> hold(match.matchLock);
        StoreOwnResult(match.sharedMatch, c.ownBefore);
    }
    ASSERT_TRUE(SendZoneInfo(Server(), MakePatternRecord(5, c.incoming)));
    ASSERT_FALSE(StaysSilent(link.serverSocket, 2000));
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), c.ownAfter);
}

// A 2 turns even an own loss into a win, while 0, 77 and -1 leave the own result as it was.
INSTANTIATE_TEST_SUITE_P(Results, NetworkCycleReceiverRule,
                         ::testing::Values(ReceiverCase{ZONE_PLAYING, 2, ZONE_WON},
                                           ReceiverCase{ZONE_PLAYING, 1, ZONE_LOST},
                                           ReceiverCase{ZONE_PLAYING, 0, ZONE_PLAYING},
                                           ReceiverCase{ZONE_WON, 0, ZONE_WON},
                                           ReceiverCase{ZONE_LOST, 2, ZONE_WON},
                                           ReceiverCase{ZONE_PLAYING, 77, ZONE_PLAYING},
                                           ReceiverCase{ZONE_LOST, -1, ZONE_LOST},
                                           ReceiverCase{ZONE_WON, 2, ZONE_WON},
                                           ReceiverCase{ZONE_LOST, 1, ZONE_LOST}));

TEST_F(NetworkCycle, ALateStartWordIsTakenOffTheStreamBeforeRecords) {
    // Replaces the fixture's link with one that still expects the start word ahead of the records.
    link = MakeNetworkLink(pair.receiver, match, true);
    SetOwnWell(EMPTY_CELL, 0);
    StartWordWire word = EncodeStartWord(0);
    ASSERT_TRUE(SendWhole(Server(), word));
    ASSERT_TRUE(SendZoneInfo(Server(), MakePatternRecord(9, ZONE_LOST)));
    ASSERT_FALSE(StaysSilent(link.serverSocket, 2000));

    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_FALSE(link.incoming.LeadingPending());
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    // Had the word been read as part of the record, the fields would sit four bytes off and
    // cells[3] would hold the pattern's cells[2].
    EXPECT_EQ(match.sharedMatch.records[1].cells[3], MakePatternRecord(9).cells[3]);
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_WON);
}

TEST_F(NetworkCycle, AClosedServerGivesNoRecordAndTheThreadGoesOnUntilASendFails) {
    SetOwnWell(EMPTY_CELL, 0);
    NetClose(pair.sender);
    pair.sender = Socket{};
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_EQ(match.sharedMatch.records[1].cells[0], EMPTY_CELL);

    // The first send after the close may still be taken by the local stack; a later one fails.
    NetworkCycleResult result = NetworkCycleResult::GOING_ON;
    for (int attempt = 0; attempt < 50 && result == NetworkCycleResult::GOING_ON; ++attempt) {
        // A cycle that sends clears the flag, so it is set again for each attempt; otherwise later
        // cycles would have nothing to send and could not fail.
        SetOwnWell(1, 1);
        result = RunNetworkCycle(link);
    }
    EXPECT_EQ(result, NetworkCycleResult::SEND_FAILED);
    EXPECT_EQ(ExitStatusFor(result), 0);
}

TEST_F(NetworkCycle, ARecordCutShortByTheServerIsDropped) {
    SetOwnWell(EMPTY_CELL, 0);
    ZoneInfoWire wire = EncodeZoneInfo(MakePatternRecord(3, ZONE_LOST));
    // The rest can never follow once the socket is closed. A record must stay longer than 500
    // bytes for this to be a cut one.
    ASSERT_TRUE(SendWhole(Server(), std::span<const std::uint8_t>(wire).first(500)));
    NetClose(pair.sender);
    pair.sender = Socket{};
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_EQ(match.sharedMatch.records[1].cells[0], EMPTY_CELL);
    // The cut record carried a loss, which would have made the own result won had it been applied.
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_PLAYING);
}

TEST(NetworkCycleExit, StatusesOfTheFailures) {
    EXPECT_EQ(ExitStatusFor(NetworkCycleResult::SEND_FAILED), 0);
    EXPECT_EQ(ExitStatusFor(NetworkCycleResult::RECV_FAILED), 0);
    EXPECT_EQ(ExitStatusFor(NetworkCycleResult::SELECT_FAILED), 1);
}

TEST(NetworkCycleExit, ASelectOnAnInvalidSocketFails) {
    Match match;
    InitMatchRecords(match);
    {
        std::lock_guard<std::mutex> hold(match.matchLock);
        // The records start out with the flag set; cleared, it leaves no send to fail on the empty
        // socket, so the result comes from the select.
        match.sharedMatch.records[0].changed = 0;
    }
    NetworkLink link = MakeNetworkLink(Socket{}, match, false);
    EXPECT_EQ(RunNetworkCycle(link), NetworkCycleResult::SELECT_FAILED);
}

} // namespace
