// The record stream: records gathered from any split of the bytes, the newest kept with a loss in
// a replaced one, the leading bytes of a late start word dropped first, and receives from a real
// loopback connection that leave the bytes after a waiting record in the connection.

#include "shared/MessageIo.h"
#include "shared/RecordStream.h"
#include "tests/support/NetTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace {

// Feeds the bytes in order and expects each piece to be taken whole. That holds for a NEWEST
// stream; an EACH stream with a record waiting takes 0 bytes. `chunk` must not be 0, or the loop
// never ends.
void FeedInChunks(RecordStream& stream, const std::vector<std::uint8_t>& bytes, std::size_t chunk) {
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const std::size_t count = std::min(chunk, bytes.size() - at);
        EXPECT_EQ(stream.Feed(std::span<const std::uint8_t>(bytes.data() + at, count)), count);
    }
}

// Writes `bytes` into Missing() in pieces of at most `piece` bytes, taking each record as it is
// completed; the records, in order.
std::vector<ZoneInfo> ReceiveInPieces(RecordStream& stream, const std::vector<std::uint8_t>& bytes,
                                      std::size_t piece) {
    std::vector<ZoneInfo> records;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::span<std::uint8_t> missing = stream.Missing();
        // Limited by Missing(), so a piece stops where the leading bytes or a record end. With 4
        // leading bytes and pieces of 5, the first count is 4, then each record takes 162 pieces
        // of 5 and one of 2.
        const std::size_t count = std::min({piece, missing.size(), bytes.size() - at});
        std::memcpy(missing.data(), bytes.data() + at, count);
        at += count;
        EXPECT_TRUE(stream.Received(count));
        // Take at once: while a record waits in an EACH stream, Missing() is empty, so `count`
        // would be 0 and the loop would not advance.
        if (stream.HasRecord()) {
            records.push_back(stream.Take());
        }
    }
    return records;
}

ZoneInfo RecordWith(std::int32_t firstCell, std::int32_t result) {
    ZoneInfo record = MakeEmptyZoneInfo(0, 1, result);
    record.cells[0] = firstCell;
    return record;
}

// The parameter is the chunk size handed to FeedInChunks.
class NewestChunks : public ::testing::TestWithParam<std::size_t> {};

TEST_P(NewestChunks, KeepsTheNewestWholeRecordAndThePieceAfterIt) {
    const std::vector<std::uint8_t> three =
        RecordBytes({MakePatternRecord(1), MakePatternRecord(2), MakePatternRecord(3)});
    std::vector<std::uint8_t> withPiece = three;
    const std::vector<std::uint8_t> fourth = RecordBytes({MakePatternRecord(4)});
    // 2436 bytes of whole records and 100 of a fourth make 2536. The piece is counted apart from
    // the waiting record, and taking that record must leave it in place.
    withPiece.insert(withPiece.end(), fourth.begin(), fourth.begin() + 100);

    RecordStream stream(RecordKeeping::NEWEST);
    FeedInChunks(stream, withPiece, GetParam());
    ASSERT_TRUE(stream.HasRecord());
    EXPECT_EQ(stream.PartialBytes(), 100u);
    EXPECT_TRUE(SameRecord(stream.Take(), MakePatternRecord(3)));
    EXPECT_FALSE(stream.HasRecord());

    // The other 712 bytes complete the fourth record only if the first 100 were kept.
    FeedInChunks(stream, std::vector<std::uint8_t>(fourth.begin() + 100, fourth.end()), GetParam());
    ASSERT_TRUE(stream.HasRecord());
    EXPECT_EQ(stream.PartialBytes(), 0u);
    EXPECT_TRUE(SameRecord(stream.Take(), MakePatternRecord(4)));
}

// 811, 812 and 813 lie around the record size: the first chunk is a byte short of a record,
// exactly one, or one and a byte of the next. 5000 exceeds the 2536 bytes, so they all come in one
// call.
INSTANTIATE_TEST_SUITE_P(Chunks, NewestChunks,
                         ::testing::Values(std::size_t{1}, std::size_t{7}, std::size_t{811},
                                           std::size_t{812}, std::size_t{813}, std::size_t{5000}));

TEST(RecordStreamNewest, ALossInAReplacedRecordComesWithTheNewest) {
    RecordStream stream(RecordKeeping::NEWEST);
    const std::vector<std::uint8_t> bytes =
        RecordBytes({MakePatternRecord(1, ZONE_LOST), MakePatternRecord(2, ZONE_WON),
                     MakePatternRecord(3, ZONE_PLAYING)});
    stream.Feed(bytes);
    // The content of record 3 with the result of record 1: the win in between does not clear the
    // loss, and ZONE_PLAYING in the newest does not hide it.
    ZoneInfo expected = MakePatternRecord(3, ZONE_LOST);
    EXPECT_TRUE(SameRecord(stream.Take(), expected));

    // Taken once: the next record stands on its own.
    stream.Feed(RecordBytes({MakePatternRecord(4, ZONE_PLAYING)}));
    EXPECT_TRUE(SameRecord(stream.Take(), MakePatternRecord(4, ZONE_PLAYING)));
}

TEST(RecordStreamNewest, OnlyALossIsCarriedAndAWaitingRecordIsNotReplaced) {
    RecordStream stream(RecordKeeping::NEWEST);
    // Record 2 replaces record 1 within this Feed and the win is dropped with it, so the 7 comes
    // out unchanged.
    stream.Feed(RecordBytes({MakePatternRecord(1, ZONE_WON), MakePatternRecord(2, 7)}));
    EXPECT_TRUE(SameRecord(stream.Take(), MakePatternRecord(2, 7)));

    // The newest record itself says lost: passed on as it is.
    stream.Feed(RecordBytes({MakePatternRecord(3, ZONE_LOST)}));
    EXPECT_TRUE(SameRecord(stream.Take(), MakePatternRecord(3, ZONE_LOST)));
}

TEST(RecordStreamNewest, ADiscardedPieceNeverBecomesARecord) {
    RecordStream stream(RecordKeeping::NEWEST);
    const std::vector<std::uint8_t> bytes = RecordBytes({MakePatternRecord(1)});
    stream.Feed(std::span<const std::uint8_t>(bytes.data(), 500));
    stream.DiscardPartial();
    EXPECT_EQ(stream.PartialBytes(), 0u);
    // 500 + 312 is exactly one record, so a stream that still counted the dropped bytes would
    // report one here. The 312 count as the start of a new record instead: after a discard, the
    // caller has to go on at a record boundary.
    stream.Feed(std::span<const std::uint8_t>(bytes.data() + 500, 312));
    EXPECT_FALSE(stream.HasRecord());
    EXPECT_EQ(stream.PartialBytes(), 312u);
}

TEST(RecordStreamNewest, TheLeadingBytesAreDroppedBeforeTheFirstRecord) {
    RecordStream stream(RecordKeeping::NEWEST, 4);
    std::vector<std::uint8_t> bytes = {0x11, 0x22, 0x33};
    // Leading bytes count as taken but not as part of a record, so PartialBytes() stays 0 while
    // one of the four is still to come.
    EXPECT_EQ(stream.Feed(bytes), 3u);
    EXPECT_TRUE(stream.LeadingPending());
    EXPECT_EQ(stream.PartialBytes(), 0u);
    bytes = {0x44};
    const std::vector<std::uint8_t> record = RecordBytes({MakePatternRecord(5, ZONE_LOST)});
    bytes.insert(bytes.end(), record.begin(), record.end());
    // One byte ends the leading part and the other 812 make the record, so the change from one to
    // the other happens inside a single Feed.
    EXPECT_EQ(stream.Feed(bytes), 813u);
    EXPECT_FALSE(stream.LeadingPending());
    ASSERT_TRUE(stream.HasRecord());
    EXPECT_TRUE(SameRecord(stream.Take(), MakePatternRecord(5, ZONE_LOST)));
}

// One way of cutting the same two records. `name` becomes the last part of the test's name, so it
// must be unique and made of letters and digits.
struct SplitCase {
    const char* name;
    bool startWordPending;
    std::size_t piece;
};

class EachGathers : public ::testing::TestWithParam<SplitCase> {};

TEST_P(EachGathers, TwoRecordsWhateverTheSplit) {
    const SplitCase& c = GetParam();
    // A pending start word is four leading bytes, which must be dropped without showing up in a
    // record.
    RecordStream stream(RecordKeeping::EACH, c.startWordPending ? 4 : 0);
    std::vector<std::uint8_t> bytes;
    if (c.startWordPending) {
        bytes = {0x00, 0x00, 0x00, 0x00};
    }
    for (const ZoneInfo& record : {RecordWith(3, ZONE_PLAYING), RecordWith(6, ZONE_LOST)}) {
        const std::vector<std::uint8_t> one = RecordBytes({record});
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    const std::vector<ZoneInfo> records = ReceiveInPieces(stream, bytes, c.piece);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].cells[0], 3);
    EXPECT_EQ(records[0].result, ZONE_PLAYING);
    EXPECT_EQ(records[1].cells[0], 6);
    EXPECT_EQ(records[1].result, ZONE_LOST);
    EXPECT_FALSE(stream.LeadingPending());
}

// 97 does not divide 812, so each record takes eight pieces of 97 and one of 36. With a late start
// word, pieces of 812 still begin with a count of 4, because only the leading bytes are missing at
// first.
INSTANTIATE_TEST_SUITE_P(
    Splits, EachGathers,
    ::testing::Values(SplitCase{"OneByteAtATime", false, 1}, SplitCase{"WholeRecords", false, 812},
                      SplitCase{"OddPieces", false, 97}, SplitCase{"LateStartWordFirst", true, 812},
                      SplitCase{"LateStartWordByteByByte", true, 1},
                      SplitCase{"LateStartWordAndRecordInOddPieces", true, 5}),
    [](const ::testing::TestParamInfo<SplitCase>& testCase) { return testCase.param.name; });

TEST(RecordStreamEach, RefusesACountLargerThanWhatIsMissing) {
    RecordStream stream(RecordKeeping::EACH, 4);
    EXPECT_EQ(stream.Missing().size(), 4u);
    // A count above the four missing bytes is refused and changes nothing, so Received(4) can
    // still end the leading part, after which a whole record is missing.
    EXPECT_FALSE(stream.Received(5));
    EXPECT_EQ(stream.Missing().size(), 4u);
    EXPECT_TRUE(stream.Received(4));
    EXPECT_FALSE(stream.HasRecord());
    EXPECT_EQ(stream.Missing().size(), 812u);
}

TEST(RecordStreamEach, AWaitingRecordTakesNoMoreBytesUntilItIsTaken) {
    RecordStream stream(RecordKeeping::EACH);
    const std::vector<std::uint8_t> bytes =
        RecordBytes({MakePatternRecord(1, ZONE_LOST), MakePatternRecord(2)});
    EXPECT_EQ(stream.Feed(bytes), 812u);
    EXPECT_TRUE(stream.Missing().empty());
    // The first Feed stopped at 812 of the 1624 bytes. Until Take, the rest is answered with 0, so
    // the caller must keep it and offer it again.
    EXPECT_EQ(stream.Feed(std::span<const std::uint8_t>(bytes).subspan(812)), 0u);
    EXPECT_TRUE(SameRecord(stream.Take(), MakePatternRecord(1, ZONE_LOST)));
    EXPECT_EQ(stream.Feed(std::span<const std::uint8_t>(bytes).subspan(812)), 812u);
    // Nothing was replaced, so nothing is carried over.
    EXPECT_TRUE(SameRecord(stream.Take(), MakePatternRecord(2)));
}

// Receives from a real connection: the test sends on one end of a loopback pair.
class RecordStreamReceive : public ::testing::Test {
  protected:
    void SetUp() override {
        std::optional<LoopbackPair> opened = OpenLoopbackPair();
        ASSERT_TRUE(opened.has_value());
        pair = *opened;
    }
    void TearDown() override { CloseLoopbackPair(pair); }

    void Send(std::span<const std::uint8_t> bytes) { ASSERT_TRUE(SendWhole(pair.sender, bytes)); }

    StreamReceive ReceiveWhenReadable(RecordStream& stream) {
        // ReceiveNow also returns OPEN when nothing has arrived, so without this wait a test could
        // check too early.
        EXPECT_TRUE(ReadableWithin(pair.receiver, 2000));
        return stream.ReceiveNow(pair.receiver, RECEIVE_LIMIT);
    }

    // 1048576 bytes, against at most 1634 that a test here sends, so this limit does not cut a
    // receive short.
    static constexpr std::size_t RECEIVE_LIMIT = 1 << 20;
    LoopbackPair pair;
};

TEST_F(RecordStreamReceive, EachGathersARecordAcrossReceivesAndLeavesTheNextInTheConnection) {
    RecordStream stream(RecordKeeping::EACH);
    const ZoneInfoWire first = EncodeZoneInfo(MakePatternRecord(1));
    const ZoneInfoWire second = EncodeZoneInfo(MakePatternRecord(2));
    Send(std::span(first).first(300));
    // OPEN says only that the connection goes on; HasRecord() tells whether a record is complete.
    EXPECT_EQ(ReceiveWhenReadable(stream), StreamReceive::OPEN);
    EXPECT_EQ(stream.PartialBytes(), 300u);
    EXPECT_FALSE(stream.HasRecord());

    // The rest of the first record and 100 bytes of the second in one send: only the 512 the
    // first still lacks are taken.
    std::vector<std::uint8_t> next(first.begin() + 300, first.end());
    next.insert(next.end(), second.begin(), second.begin() + 100);
    Send(next);
    EXPECT_EQ(ReceiveWhenReadable(stream), StreamReceive::OPEN);
    ASSERT_TRUE(stream.HasRecord());
    EXPECT_EQ(EncodeZoneInfo(stream.Take()), first);
    EXPECT_EQ(stream.PartialBytes(), 0u);

    // The 100 bytes were left in the connection, so it takes another receive to pick them up.
    EXPECT_EQ(ReceiveWhenReadable(stream), StreamReceive::OPEN);
    EXPECT_EQ(stream.PartialBytes(), 100u);
    Send(std::span(second).subspan(100));
    EXPECT_EQ(ReceiveWhenReadable(stream), StreamReceive::OPEN);
    ASSERT_TRUE(stream.HasRecord());
    EXPECT_EQ(EncodeZoneInfo(stream.Take()), second);
}

TEST_F(RecordStreamReceive, EachLetsAWholeRecordWaitWithoutReceivingMore) {
    RecordStream stream(RecordKeeping::EACH);
    const ZoneInfoWire first = EncodeZoneInfo(MakePatternRecord(1));
    Send(first);
    Send(first);
    EXPECT_EQ(ReceiveWhenReadable(stream), StreamReceive::OPEN);
    ASSERT_TRUE(stream.HasRecord());
    // Still one record: the second stays in the connection until this one is taken.
    EXPECT_EQ(stream.ReceiveNow(pair.receiver, RECEIVE_LIMIT), StreamReceive::OPEN);
    // PartialBytes() counts only an unfinished record, so a whole one that waits gives 0.
    EXPECT_EQ(stream.PartialBytes(), 0u);
    EXPECT_EQ(EncodeZoneInfo(stream.Take()), first);
    EXPECT_TRUE(ReadableWithin(pair.receiver, 0)) << "the second record waits in the connection";
    EXPECT_EQ(ReceiveWhenReadable(stream), StreamReceive::OPEN);
    EXPECT_TRUE(stream.HasRecord());
}

TEST_F(RecordStreamReceive, NewestTakesEverythingWaitingAndNothingMoreThanTheLimitAsks) {
    RecordStream stream(RecordKeeping::NEWEST);
    Send(RecordBytes({MakePatternRecord(1, ZONE_LOST), MakePatternRecord(2)}));
    const ZoneInfoWire third = EncodeZoneInfo(MakePatternRecord(3));
    Send(std::span(third).first(10));
    ASSERT_TRUE(ReadableWithin(pair.receiver, 2000));
    // A limit of one byte still makes one receive, and no second one.
    EXPECT_EQ(stream.ReceiveNow(pair.receiver, 1), StreamReceive::OPEN);
    EXPECT_TRUE(stream.HasRecord());
    // All 1634 bytes came in that one receive: two records and a piece of 10. Record 2 replaced
    // record 1 and carries its loss.
    EXPECT_EQ(stream.PartialBytes(), 10u);
    EXPECT_TRUE(SameRecord(stream.Take(), MakePatternRecord(2, ZONE_LOST)));
    // Nothing is left to receive, and a connection that is empty but not closed still gives OPEN.
    EXPECT_EQ(stream.ReceiveNow(pair.receiver, RECEIVE_LIMIT), StreamReceive::OPEN);
    EXPECT_FALSE(stream.HasRecord());
}

TEST_F(RecordStreamReceive, APeerClosingMidRecordIsReportedAndTheBytesCanBeDropped) {
    RecordStream stream(RecordKeeping::EACH);
    const ZoneInfoWire first = EncodeZoneInfo(MakePatternRecord(1));
    Send(std::span(first).first(500));
    NetClose(pair.sender);
    pair.sender = Socket{};
    // One call takes the 500 bytes and also finds the end, so CLOSED can come together with new
    // bytes. They stay counted until DiscardPartial().
    EXPECT_EQ(ReceiveWhenReadable(stream), StreamReceive::CLOSED);
    EXPECT_EQ(stream.PartialBytes(), 500u);
    stream.DiscardPartial();
    EXPECT_EQ(stream.PartialBytes(), 0u);
    EXPECT_EQ(stream.ReceiveNow(Socket{}, RECEIVE_LIMIT), StreamReceive::FAILED);
}

} // namespace
