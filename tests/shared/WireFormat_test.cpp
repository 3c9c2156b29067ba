/*
 * Pins down the byte layout of records and opening messages, all in memory. Records are encoded
 * and read at fixed offsets, built by hand and decoded, and passed through both directions. The
 * signed 32-bit store and load are checked here as well, since the words of a record have the same
 * low-byte-first form.
 */
#include "shared/LittleEndian.h"
#include "shared/WireFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The four bytes at a byte offset of an encoded record.
std::array<std::uint8_t, 4> BytesAt(const ZoneInfoWire& wire, std::size_t offset) {
    return {wire[offset], wire[offset + 1], wire[offset + 2], wire[offset + 3]};
}

ZoneInfo MakeMarkedRecord() {
    ZoneInfo record = MakeEmptyZoneInfo(0x04030201, 0x14131211, -2);
    for (int cell = 0; cell < WELL_CELLS; ++cell) {
        // The index is in the low byte and 0x7F in the high one, so a misplaced cell and a
        // reversed byte order both show. The indexes 0 to 199 fit in one byte.
        record.cells[cell] = 0x7F000000 + cell;
    }
    return record;
}

} // namespace

TEST(LittleEndian, WordsTravelLowByteFirst) {
    struct Case {
        std::int32_t value;
        std::array<std::uint8_t, 4> bytes;
    };
    const std::vector<Case> cases = {
        {0, {0x00, 0x00, 0x00, 0x00}},         {1, {0x01, 0x00, 0x00, 0x00}},
        {255, {0xFF, 0x00, 0x00, 0x00}},       {0x12345678, {0x78, 0x56, 0x34, 0x12}},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF}},        {-2, {0xFE, 0xFF, 0xFF, 0xFF}},
        {INT32_MIN, {0x00, 0x00, 0x00, 0x80}}, {INT32_MAX, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 4> stored{};
        StoreLittleEndian32(stored, c.value);
        EXPECT_EQ(stored, c.bytes) << c.value;
        EXPECT_EQ(LoadLittleEndian32(c.bytes), c.value) << c.value;
    }
}

TEST(WireFormat, RecordWordsSitAtTheirByteOffsets) {
    const ZoneInfoWire wire = EncodeZoneInfo(MakeMarkedRecord());
    // 4 bytes for zoneId, 800 for the 200 cells, and 4 each for changed and result, with no
    // padding.
    ASSERT_EQ(wire.size(), 812u);
    using Bytes = std::array<std::uint8_t, 4>;
    EXPECT_EQ(BytesAt(wire, 0), (Bytes{0x01, 0x02, 0x03, 0x04}));        // zoneId
    EXPECT_EQ(BytesAt(wire, 4), (Bytes{0x00, 0x00, 0x00, 0x7F}));        // cells[0]
    EXPECT_EQ(BytesAt(wire, 4 + 4 * 37), (Bytes{37, 0x00, 0x00, 0x7F})); // cells[37]
    EXPECT_EQ(BytesAt(wire, 800), (Bytes{199, 0x00, 0x00, 0x7F}));       // cells[199]
    EXPECT_EQ(BytesAt(wire, 804), (Bytes{0x11, 0x12, 0x13, 0x14}));      // changed
    EXPECT_EQ(BytesAt(wire, 808), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));      // result -2
}

TEST(WireFormat, EmptyRecordCellsAre255InTheLowByte) {
    const ZoneInfoWire wire = EncodeZoneInfo(MakeEmptyZoneInfo(0, 1, ZONE_LOST));
    for (std::size_t offset = 4; offset < 804; offset += 4) {
        // ASSERT stops at the first wrong cell, so one mistake is not reported up to 200 times.
        ASSERT_EQ(BytesAt(wire, offset), (std::array<std::uint8_t, 4>{0xFF, 0, 0, 0})) << offset;
    }
    EXPECT_EQ(wire[808], ZONE_LOST);
}

TEST(WireFormat, HandBuiltBytesDecodeToTheirWords) {
    ZoneInfoWire wire{};
    wire[0] = 0x01;               // zoneId 1
    wire[4 + 4 * 5] = 0x03;       // cells[5] 3
    // This is byte 803, the highest of the last cell, so 0x80 there sets only the sign bit.
    wire[4 + 4 * 199 + 3] = 0x80; // cells[199] INT32_MIN
    wire[804] = 0x01;             // changed 1
    wire[808] = 0x02;             // result 2
    const ZoneInfo record = DecodeZoneInfo(wire);
    EXPECT_EQ(record.zoneId, 1);
    EXPECT_EQ(record.cells[0], 0);
    EXPECT_EQ(record.cells[5], 3);
    EXPECT_EQ(record.cells[199], INT32_MIN);
    EXPECT_EQ(record.changed, 1);
    EXPECT_EQ(record.result, ZONE_LOST);
}

TEST(WireFormat, EveryBytePatternSurvivesARoundTrip) {
    ZoneInfoWire wire{};
    for (std::size_t i = 0; i < wire.size(); ++i) {
        // 151 is odd, so any 256 neighbouring bytes take every value once: 7, 158, 53 and so on.
        // The fields therefore hold values far outside their usual ones, and neither direction may
        // reject or adjust them.
        wire[i] = static_cast<std::uint8_t>((i * 151 + 7) & 0xFF);
    }
    EXPECT_EQ(EncodeZoneInfo(DecodeZoneInfo(wire)), wire);
}

TEST(WireFormat, OpeningMessagesEncodeTheirValues) {
    EXPECT_EQ(EncodeSpeedByte(0), (SpeedByteWire{0x00}));
    EXPECT_EQ(EncodeSpeedByte(-3), (SpeedByteWire{0xFD}));
    // The byte is signed: 0xFD is 253, and 253 - 256 gives -3.
    EXPECT_EQ(DecodeSpeedByte(SpeedByteWire{0xFD}), -3);
    EXPECT_EQ(DecodeSpeedByte(SpeedByteWire{0x7F}), 127);
    EXPECT_EQ(EncodeStartWord(0), (StartWordWire{0, 0, 0, 0}));
    EXPECT_EQ(EncodeStartWord(0x0A0B0C0D), (StartWordWire{0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(DecodeStartWord(StartWordWire{0xFF, 0xFF, 0xFF, 0xFF}), -1);
}
