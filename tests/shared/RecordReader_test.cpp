/*
 * Checks a reader that gathers one fixed-size record over several reads of a loopback connection.
 * The tests send chosen byte counts, wait until the receiver is readable, and compare the returned
 * status with the count the reader holds. A whole record stays in the reader until Take empties
 * it, and only then does reading go on with the bytes left in the connection.
 */
#include "shared/RecordReader.h"
#include "tests/shared/NetTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace {

class RecordReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::optional<LoopbackPair> opened = OpenLoopbackPair();
        ASSERT_TRUE(opened.has_value());
        pair = *opened;
    }
    void TearDown() override { CloseLoopbackPair(pair); }

    void Send(std::span<const std::uint8_t> bytes) { ASSERT_TRUE(SendWhole(pair.sender, bytes)); }

    RecvStatus ReadWhenReadable() {
        // Waits so that ReadSome finds bytes or the end of the connection. This is EXPECT because
        // a failing ASSERT returns without a value, which needs a void function.
        EXPECT_TRUE(ReadableWithin(pair.receiver, 2000));
        return reader.ReadSome(pair.receiver);
    }

    LoopbackPair pair;
    RecordReader reader;
};

} // namespace

TEST_F(RecordReaderTest, GathersARecordAcrossReadsAndLeavesTheNextInTheConnection) {
    const ZoneInfoWire first = EncodeZoneInfo(MakePatternRecord(1));
    const ZoneInfoWire second = EncodeZoneInfo(MakePatternRecord(2));
    Send(std::span(first).first(300));
    EXPECT_EQ(ReadWhenReadable(), RecvStatus::PARTIAL);
    EXPECT_EQ(reader.Filled(), 300u);
    EXPECT_FALSE(reader.IsWhole());

    // The rest of the first record and 100 bytes of the second in one send: only the 512 the
    // first still lacks are taken.
    std::vector<std::uint8_t> next(first.begin() + 300, first.end());
    next.insert(next.end(), second.begin(), second.begin() + 100);
    Send(next);
    EXPECT_EQ(ReadWhenReadable(), RecvStatus::WHOLE);
    ASSERT_TRUE(reader.IsWhole());
    EXPECT_EQ(EncodeZoneInfo(reader.Take()), first);
    EXPECT_EQ(reader.Filled(), 0u);

    EXPECT_EQ(ReadWhenReadable(), RecvStatus::PARTIAL);
    EXPECT_EQ(reader.Filled(), 100u);
    Send(std::span(second).subspan(100));
    EXPECT_EQ(ReadWhenReadable(), RecvStatus::WHOLE);
    EXPECT_EQ(EncodeZoneInfo(reader.Take()), second);
}

TEST_F(RecordReaderTest, AWholeRecordWaitsWithoutReadingMore) {
    const ZoneInfoWire first = EncodeZoneInfo(MakePatternRecord(1));
    Send(first);
    Send(first);
    EXPECT_EQ(ReadWhenReadable(), RecvStatus::WHOLE);
    // Still whole: the second record stays in the connection until this one is taken.
    EXPECT_EQ(reader.ReadSome(pair.receiver), RecvStatus::WHOLE);
    EXPECT_EQ(reader.Filled(), first.size());
    // The record itself is not needed, only the room that taking it makes.
    reader.Take();
    EXPECT_EQ(ReadWhenReadable(), RecvStatus::WHOLE);
}

TEST_F(RecordReaderTest, PeerClosingMidRecordIsReportedAndTheBytesCanBeDropped) {
    const ZoneInfoWire first = EncodeZoneInfo(MakePatternRecord(1));
    Send(std::span(first).first(500));
    NetClose(pair.sender);
    pair.sender = Socket{};
    // The bytes and the close take two reads: the first returns the 500 bytes as PARTIAL, the next
    // finds the end. The bytes stay counted until Discard.
    EXPECT_EQ(ReadWhenReadable(), RecvStatus::PARTIAL);
    EXPECT_EQ(ReadWhenReadable(), RecvStatus::CLOSED);
    EXPECT_EQ(reader.Filled(), 500u);
    reader.Discard();
    EXPECT_EQ(reader.Filled(), 0u);
    EXPECT_EQ(reader.ReadSome(Socket{}), RecvStatus::FAILED);
}
