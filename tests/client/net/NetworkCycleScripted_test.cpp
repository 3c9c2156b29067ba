// The network cycle on the scripted sockets: every select lets the next arrival of the script
// happen, so a test decides which bytes have come by each cycle. The server's side of the
// connection is the script; what the cycle sends is read back from it.

#include "client/match/MatchRecords.h"
#include "client/net/NetworkCycle.h"
#include "platform/fake/ScriptedNet.h"
#include "shared/Protocol.h"
#include "shared/WireFormat.h"
#include "tests/support/NetTestKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <span>
#include <vector>

namespace {

// Copies the bytes, so the script keeps no view into the caller's buffer.
Arrival Bytes(std::span<const std::uint8_t> bytes) {
    return Arrival{0, ArrivalKind::BYTES, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// Chosen when a test passes records in braces; they are encoded back to back, as they would follow
// each other on the stream.
Arrival Bytes(std::initializer_list<ZoneInfo> records) {
    return Arrival{0, ArrivalKind::BYTES, RecordBytes(records)};
}

Arrival Event(ArrivalKind kind) {
    return Arrival{0, kind, {}};
}

class ScriptedCycle : public ::testing::Test {
  protected:
    void SetUp() override { InitMatchRecords(match); }
    void TearDown() override { ScriptedNetReset({}); }

    // The script is reset before the link is made, since the link is built on the script's
    // connection 0. A test may call this again to go on with a new script and a new link.
    void Start(std::vector<Arrival> script, bool startWordPending = false) {
        ScriptedNetReset(std::move(script));
        link = MakeNetworkLink(ScriptedConnection(0), match, startWordPending);
    }

    // The cycle sends the own record when `changed` is 1 and sends nothing when it is 0. Takes
    // matchLock itself, so the caller must not hold it.
    void SetOwnWell(std::int32_t value, std::int32_t changed) {
        std::lock_guard<std::mutex> hold(match.matchLock);
        match.sharedMatch.records[0].cells[0] = value;
        match.sharedMatch.records[0].changed = changed;
    }

    void SetOwnResult(std::int32_t result) {
        std::lock_guard<std::mutex> hold(match.matchLock);
        StoreOwnResult(match.sharedMatch, result);
    }

    // Counts whole records; the division drops any bytes of an unfinished one.
    static std::size_t RecordsSent() { return ScriptedSent(0).size() / ZONE_INFO_BYTES; }

    Match match;
    NetworkLink link;
};

// The server stops half-way through a record: the cycles go on sending the own record, and the
// record is applied in the cycle its last byte came in.
TEST_F(ScriptedCycle, ARecordCutShortForAWhileNeverHoldsUpTheOwnSends) {
    const ZoneInfoWire wire = EncodeZoneInfo(MakePatternRecord(4));
    // One arrival per cycle: 500 bytes, two silences, then the remaining 312.
    Start({Bytes(std::span<const std::uint8_t>(wire).first(500)), Event(ArrivalKind::SILENCE),
           Event(ArrivalKind::SILENCE), Bytes(std::span<const std::uint8_t>(wire).subspan(500)),
           Event(ArrivalKind::SILENCE)});
    for (int cycle = 1; cycle <= 3; ++cycle) {
        // Marked changed again before each cycle, so each has one record to send and the count of
        // sent records equals the cycle number.
        SetOwnWell(cycle, 1);
        ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON) << "cycle " << cycle;
        EXPECT_EQ(RecordsSent(), static_cast<std::size_t>(cycle)) << "cycle " << cycle;
        EXPECT_EQ(match.sharedMatch.records[1].cells[7], EMPTY_CELL) << "cycle " << cycle;
    }
    // The first 500 bytes are still held after two silent cycles, waiting for the rest.
    EXPECT_EQ(link.incoming.PartialBytes(), 500u);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_EQ(match.sharedMatch.records[1].cells[7], MakePatternRecord(4).cells[7]);
    // 500 + 312 bytes: one whole record of 812, with nothing read twice or lost.
    EXPECT_EQ(ScriptedReceived(0), 812u);
    EXPECT_FALSE(link.serverClosed);
}

// Three records come before one cycle: only the newest is applied, with the loss of the first.
TEST_F(ScriptedCycle, AppliesTheNewestRecordWithALossInASkippedOneCarriedOver) {
    // Records 1 to 3 arrive as one piece. The cells come from record 3, but the loss in record 1
    // must still count, so the own result becomes ZONE_WON although the newest record says
    // ZONE_PLAYING.
    Start({Bytes({MakePatternRecord(1, ZONE_LOST), MakePatternRecord(2, ZONE_PLAYING),
                  MakePatternRecord(3, ZONE_PLAYING)}),
           Bytes({MakePatternRecord(5, ZONE_PLAYING)})});
    SetOwnWell(EMPTY_CELL, 0);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_EQ(match.sharedMatch.records[1].cells[7], MakePatternRecord(3).cells[7]);
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_WON);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_EQ(match.sharedMatch.records[1].cells[7], MakePatternRecord(5).cells[7]);
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_WON) << "a decided result stays";
    EXPECT_EQ(RecordsSent(), 0u) << "nothing was marked changed";
}

TEST_F(ScriptedCycle, ALateStartWordAndARecordInOnePieceAreTakenInOneCycle) {
    // The start word is four bytes long and goes before the first record, so the record begins at
    // the fifth byte. Were the word not taken off first, the cells and the result checked below
    // would be read from shifted bytes.
    std::vector<std::uint8_t> bytes = {0x00, 0x00, 0x00, 0x00};
    const std::vector<std::uint8_t> record = RecordBytes({MakePatternRecord(9, ZONE_WON)});
    bytes.insert(bytes.end(), record.begin(), record.end());
    Start({Bytes(bytes)}, true);
    SetOwnWell(EMPTY_CELL, 0);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_FALSE(link.incoming.LeadingPending());
    EXPECT_EQ(match.sharedMatch.records[1].cells[3], MakePatternRecord(9).cells[3]);
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_LOST);
}

struct RuleCase {
    const char* name;
    // Stored as the own result before the cycle; `incoming` is the result word in the opponent's
    // record.
    std::int32_t ownBefore;
    std::int32_t incoming;
    std::int32_t ownAfter;
};

class ScriptedReceiverRule : public ScriptedCycle,
                             public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ScriptedReceiverRule, GivesTheOwnResultAndTheOpponentsCells) {
    const RuleCase& c = GetParam();
    ZoneInfo incoming = MakeEmptyZoneInfo(0, 1, c.incoming);
    // The first and last of the 200 cells carry values that must arrive unaltered, a negative one
    // included: cells are copied as they are, without a range check.
    incoming.cells[0] = 1000;
    incoming.cells[199] = -7;
    Start({Bytes({incoming})});
    SetOwnWell(EMPTY_CELL, 0);
    SetOwnResult(c.ownBefore);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), c.ownAfter);
    EXPECT_EQ(match.sharedMatch.records[1].cells[0], 1000);
    EXPECT_EQ(match.sharedMatch.records[1].cells[199], -7);
    // The opponent record's zone id, changed and result words never land in record 1.
    EXPECT_EQ(match.sharedMatch.records[1].zoneId, 1);
    EXPECT_EQ(match.sharedMatch.records[1].result, ZONE_PLAYING);
}

// The opponent's result is mirrored: a loss there is a win here. Any word other than won or lost,
// such as 7 or -1, leaves the own result as it was, decided or not.
INSTANTIATE_TEST_SUITE_P(
    Results, ScriptedReceiverRule,
    ::testing::Values(RuleCase{"OpponentLostMeansWon", ZONE_PLAYING, ZONE_LOST, ZONE_WON},
                      RuleCase{"OpponentWonMeansLost", ZONE_PLAYING, ZONE_WON, ZONE_LOST},
                      RuleCase{"PlayingChangesNothing", ZONE_PLAYING, ZONE_PLAYING, ZONE_PLAYING},
                      RuleCase{"PlayingNeverUndoesAWin", ZONE_WON, ZONE_PLAYING, ZONE_WON},
                      RuleCase{"PlayingNeverUndoesALoss", ZONE_LOST, ZONE_PLAYING, ZONE_LOST},
                      RuleCase{"AnUnknownResultChangesNothing", ZONE_PLAYING, 7, ZONE_PLAYING},
                      RuleCase{"ANegativeResultChangesNothing", ZONE_LOST, -1, ZONE_LOST}),
    [](const ::testing::TestParamInfo<RuleCase>& testCase) { return testCase.param.name; });

// The server closes its end after a record and half of another: the whole one is applied, the
// half dropped, the close noted, and the cycles go on sending.
TEST_F(ScriptedCycle, AClosedServerEndsNothingButItsRecords) {
    std::vector<std::uint8_t> bytes = RecordBytes({MakePatternRecord(2)});
    const std::vector<std::uint8_t> half = RecordBytes({MakePatternRecord(3, ZONE_LOST)});
    // One whole record and 400 bytes of the next, 1212 in all, so the close finds a partial record
    // pending.
    bytes.insert(bytes.end(), half.begin(), half.begin() + 400);
    Start({Bytes(bytes), Event(ArrivalKind::CLOSE)});
    SetOwnWell(EMPTY_CELL, 0);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_FALSE(link.serverClosed);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_TRUE(link.serverClosed);
    // The close empties the partial record, so its 400 bytes can't be joined to anything later.
    EXPECT_EQ(link.incoming.PartialBytes(), 0u);
    EXPECT_EQ(match.sharedMatch.records[1].cells[7], MakePatternRecord(2).cells[7]);
    // Record 3 carries a loss; had it been applied, the own result would be ZONE_WON.
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_PLAYING);
    SetOwnWell(6, 1);
    ASSERT_EQ(RunNetworkCycle(link), NetworkCycleResult::GOING_ON);
    EXPECT_EQ(RecordsSent(), 1u);
}

TEST_F(ScriptedCycle, FailuresEndTheCycleWithTheirOwnResult) {
    Start({Event(ArrivalKind::RESET)});
    // With nothing marked changed there is no send to fail, so the reset shows up in the receive.
    // The next cycle has a record to send, and on the same reset connection it reports the send
    // instead.
    SetOwnWell(EMPTY_CELL, 0);
    EXPECT_EQ(RunNetworkCycle(link), NetworkCycleResult::RECV_FAILED);
    SetOwnWell(1, 1);
    EXPECT_EQ(RunNetworkCycle(link), NetworkCycleResult::SEND_FAILED);

    Start({});
    // Closing the socket while the link still refers to it makes the wait itself fail, before any
    // send or receive.
    NetClose(link.serverSocket);
    SetOwnWell(EMPTY_CELL, 0);
    EXPECT_EQ(RunNetworkCycle(link), NetworkCycleResult::SELECT_FAILED);
}

// The bot's link copies without a lock: its cycle ends while match.matchLock is held elsewhere.
TEST_F(ScriptedCycle, ALinkWithoutALockNeverTakesMatchLock) {
    Start({Bytes({MakePatternRecord(8)})});
    link.lock = nullptr;
    // Called before the lock is taken below, because it locks the same mutex, which one thread
    // must not lock twice.
    SetOwnWell(3, 1);
    std::unique_lock<std::mutex> held(match.matchLock);
    // Runs on its own thread, so that a cycle that did wait for the lock would leave this one free
    // to notice it.
    std::future<NetworkCycleResult> cycle =
        std::async(std::launch::async, [this] { return RunNetworkCycle(link); });
    const bool ended = cycle.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Released before the checks and before get(): a cycle stuck on the lock can then finish, and
    // the test fails with its message instead of hanging.
    held.unlock();
    EXPECT_TRUE(ended) << "the cycle waited for match.matchLock";
    EXPECT_EQ(cycle.get(), NetworkCycleResult::GOING_ON);
    // Read after get(), when the cycle's thread is done with the match, so no lock is needed here.
    EXPECT_EQ(RecordsSent(), 1u);
    EXPECT_EQ(match.sharedMatch.records[1].cells[7], MakePatternRecord(8).cells[7]);
}

} // namespace
