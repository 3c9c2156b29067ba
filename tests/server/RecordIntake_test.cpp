// The relay's intake without sockets: bytes in any chunks, the newest whole record kept, a loss
// in a superseded record kept with it.

#include "server/RecordIntake.h"
#include "tests/shared/NetTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace {

// The last chunk is cut to what is left: 2536 bytes in chunks of 7 make 362 full chunks and one of
// 2. A chunk of 0 would never end the loop.
void FeedInChunks(RecordIntake& intake, const std::vector<std::uint8_t>& bytes, std::size_t chunk) {
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const std::size_t count = std::min(chunk, bytes.size() - at);
        intake.Feed(std::span<const std::uint8_t>(bytes.data() + at, count));
    }
}

class RecordIntakeChunks : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RecordIntakeChunks, KeepsTheNewestWholeRecordAndThePieceAfterIt) {
    const std::vector<std::uint8_t> three =
        RecordBytes({MakePatternRecord(1), MakePatternRecord(2), MakePatternRecord(3)});
    std::vector<std::uint8_t> withPiece = three;
    const std::vector<std::uint8_t> fourth = RecordBytes({MakePatternRecord(4)});
    // Three whole records and 100 bytes of a fourth, 3 * 812 + 100 = 2536 bytes, so the input ends
    // inside a record.
    withPiece.insert(withPiece.end(), fourth.begin(), fourth.begin() + 100);

    RecordIntake intake;
    FeedInChunks(intake, withPiece, GetParam());
    ASSERT_TRUE(intake.HasRecord());
    EXPECT_EQ(intake.PartialBytes(), 100u);
    // Taking the record must leave the 100 bytes of the fourth in place: only its other 712 bytes
    // are fed below, and they complete it.
    EXPECT_TRUE(SameRecord(intake.Take(), MakePatternRecord(3)));
    EXPECT_FALSE(intake.HasRecord());

    FeedInChunks(intake, std::vector<std::uint8_t>(fourth.begin() + 100, fourth.end()), GetParam());
    ASSERT_TRUE(intake.HasRecord());
    EXPECT_EQ(intake.PartialBytes(), 0u);
    EXPECT_TRUE(SameRecord(intake.Take(), MakePatternRecord(4)));
}

// The sizes around 812, the length of a record, make chunk ends fall just before, on and just
// after a record's end; 5000 hands over the whole input in one call.
INSTANTIATE_TEST_SUITE_P(Chunks, RecordIntakeChunks,
                         ::testing::Values(std::size_t{1}, std::size_t{7}, std::size_t{811},
                                           std::size_t{812}, std::size_t{813}, std::size_t{5000}));

TEST(RecordIntake, ALossInASupersededRecordComesWithTheNewest) {
    RecordIntake intake;
    const std::vector<std::uint8_t> bytes =
        RecordBytes({MakePatternRecord(1, ZONE_LOST), MakePatternRecord(2, ZONE_WON),
                     MakePatternRecord(3, ZONE_PLAYING)});
    intake.Feed(bytes);
    // Record 3 arrived as still playing, yet it is expected with the loss of record 1; the win in
    // record 2 between them does not clear it.
    ZoneInfo expected = MakePatternRecord(3, ZONE_LOST);
    EXPECT_TRUE(SameRecord(intake.Take(), expected));

    // Taken once: the next record stands on its own.
    intake.Feed(RecordBytes({MakePatternRecord(4, ZONE_PLAYING)}));
    EXPECT_TRUE(SameRecord(intake.Take(), MakePatternRecord(4, ZONE_PLAYING)));
}

TEST(RecordIntake, OnlyALossIsCarriedAndAWaitingRecordIsNotSuperseded) {
    RecordIntake intake;
    // The win of record 1 is dropped with it, and the result 7 of record 2 comes out unchanged.
    intake.Feed(RecordBytes({MakePatternRecord(1, ZONE_WON), MakePatternRecord(2, 7)}));
    EXPECT_TRUE(SameRecord(intake.Take(), MakePatternRecord(2, 7)));

    // The newest record itself says lost: passed on as it is.
    intake.Feed(RecordBytes({MakePatternRecord(3, ZONE_LOST)}));
    EXPECT_TRUE(SameRecord(intake.Take(), MakePatternRecord(3, ZONE_LOST)));
}

TEST(RecordIntake, ADiscardedPieceNeverBecomesARecord) {
    RecordIntake intake;
    const std::vector<std::uint8_t> bytes = RecordBytes({MakePatternRecord(1)});
    intake.Feed(std::span<const std::uint8_t>(bytes.data(), 500));
    intake.DiscardPartial();
    EXPECT_EQ(intake.PartialBytes(), 0u);
    // With the first 500 bytes still held, these 312 would complete a record (500 + 312 = 812).
    // After the discard they count as the start of a new one.
    intake.Feed(std::span<const std::uint8_t>(bytes.data() + 500, 312));
    EXPECT_FALSE(intake.HasRecord());
    EXPECT_EQ(intake.PartialBytes(), 312u);
}

} // namespace
