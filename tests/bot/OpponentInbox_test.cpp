// The bot's receive side: records gathered from any split of the bytes, the late start word taken
// off first, and the receiver rule applied to what arrives.

#include "bot/OpponentInbox.h"
#include "client/core/MatchRecords.h"
#include "shared/WireFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Checks the gathering of opponent records from a byte stream and what a received record does to
// the own result. The split tests encode records to wire bytes, and Feed plays the socket: it
// writes into the span from Missing, reports the count to Received and calls Take once that
// returns true. The rule tests skip the bytes and hand a record straight to AcceptOpponentRecord,
// which works on the global match records, so each case resets them first.
ZoneInfo RecordWith(std::int32_t firstCell, std::int32_t result) {
    ZoneInfo record = MakeEmptyZoneInfo(0, 1, result);
    record.cells[0] = firstCell;
    return record;
}

std::vector<std::uint8_t> Bytes(const ZoneInfo& record) {
    const ZoneInfoWire wire = EncodeZoneInfo(record);
    return std::vector<std::uint8_t>(wire.begin(), wire.end());
}

// Feeds `bytes` in pieces of at most `piece` bytes; the records completed, in order.
std::vector<ZoneInfo> Feed(OpponentInbox& inbox, const std::vector<std::uint8_t>& bytes,
                           std::size_t piece) {
    std::vector<ZoneInfo> records;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Asked for anew in each round, because the span to fill changes with every count
        // reported.
        std::span<std::uint8_t> missing = inbox.Missing();
        // The cap at missing.size() keeps a piece from running over a record's end: with pieces of
        // 97, a record of 812 bytes takes eight full pieces and one of 36. A `piece` of 0 would
        // never advance `at`.
        const std::size_t count = std::min({piece, missing.size(), bytes.size() - at});
        std::memcpy(missing.data(), bytes.data() + at, count);
        at += count;
        if (inbox.Received(count)) {
            records.push_back(inbox.Take());
        }
    }
    return records;
}

struct SplitCase {
    const char* name;
    bool startWordPending;
    std::size_t piece;
};

class InboxGathers : public ::testing::TestWithParam<SplitCase> {};

TEST_P(InboxGathers, TwoRecordsWhateverTheSplit) {
    const SplitCase& c = GetParam();
    OpponentInbox inbox(c.startWordPending);
    std::vector<std::uint8_t> stream;
    if (c.startWordPending) {
        stream = {0x00, 0x00, 0x00, 0x00};
    }
    // The two records differ in cell and result, so a repeated, swapped or shifted record shows
    // up.
    for (const ZoneInfo& record : {RecordWith(3, ZONE_PLAYING), RecordWith(6, ZONE_LOST)}) {
        const std::vector<std::uint8_t> bytes = Bytes(record);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    const std::vector<ZoneInfo> records = Feed(inbox, stream, c.piece);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].cells[0], 3);
    EXPECT_EQ(records[0].result, ZONE_PLAYING);
    EXPECT_EQ(records[1].cells[0], 6);
    EXPECT_EQ(records[1].result, ZONE_LOST);
    EXPECT_FALSE(inbox.StartWordPending());
}

// With the start word pending, the first piece is cut to its 4 bytes even at size 812; at size 5
// the record after it takes 162 full pieces and one of 2.
INSTANTIATE_TEST_SUITE_P(
    Splits, InboxGathers,
    ::testing::Values(SplitCase{"OneByteAtATime", false, 1}, SplitCase{"WholeRecords", false, 812},
                      SplitCase{"OddPieces", false, 97}, SplitCase{"LateStartWordFirst", true, 812},
                      SplitCase{"LateStartWordByteByByte", true, 1},
                      SplitCase{"LateStartWordAndRecordInOddPieces", true, 5}),
    [](const ::testing::TestParamInfo<SplitCase>& testCase) { return testCase.param.name; });

TEST(OpponentInbox, RefusesACountLargerThanWhatIsMissing) {
    OpponentInbox inbox(true);
    EXPECT_EQ(inbox.Missing().size(), 4u);
    EXPECT_FALSE(inbox.Received(5));
    EXPECT_EQ(inbox.Missing().size(), 4u);
    // False here as well, though the count is taken: the start word completes no record. Only the
    // size of Missing tells this from the refusal above.
    EXPECT_FALSE(inbox.Received(4));
    EXPECT_EQ(inbox.Missing().size(), 812u);
}

struct RuleCase {
    const char* name;
    std::int32_t ownBefore;
    std::int32_t incoming;
    std::int32_t ownAfter;
};

class ReceiverRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ReceiverRule, GivesTheOwnResult) {
    const RuleCase& c = GetParam();
    InitMatchRecords();
    {
        // The inner block releases the lock before AcceptOpponentRecord is called.
        std::lock_guard<std::mutex> hold(matchLock);
        StoreOwnResult(c.ownBefore);
    }
    ZoneInfo incoming = RecordWith(1000, c.incoming);
    // First and last cell are set to values no piece has, which shows that the whole well is
    // copied and cells are taken as they come.
    incoming.cells[199] = -7;
    AcceptOpponentRecord(incoming);
    EXPECT_EQ(LoadOwnResult(), c.ownAfter);
    EXPECT_EQ(sharedMatch.records[1].cells[0], 1000);
    EXPECT_EQ(sharedMatch.records[1].cells[199], -7);
    // The incoming result never lands in the opponent's record; it acts only through the own
    // result.
    EXPECT_EQ(sharedMatch.records[1].result, ZONE_PLAYING);
}

INSTANTIATE_TEST_SUITE_P(
    Results, ReceiverRule,
    ::testing::Values(RuleCase{"OpponentLostMeansWon", ZONE_PLAYING, ZONE_LOST, ZONE_WON},
                      RuleCase{"OpponentWonMeansLost", ZONE_PLAYING, ZONE_WON, ZONE_LOST},
                      RuleCase{"PlayingChangesNothing", ZONE_PLAYING, ZONE_PLAYING, ZONE_PLAYING},
                      RuleCase{"PlayingNeverUndoesAWin", ZONE_WON, ZONE_PLAYING, ZONE_WON},
                      RuleCase{"PlayingNeverUndoesALoss", ZONE_LOST, ZONE_PLAYING, ZONE_LOST},
                      RuleCase{"AnUnknownResultChangesNothing", ZONE_PLAYING, 7, ZONE_PLAYING},
                      RuleCase{"ANegativeResultChangesNothing", ZONE_LOST, -1, ZONE_LOST}),
    [](const ::testing::TestParamInfo<RuleCase>& testCase) { return testCase.param.name; });

} // namespace
