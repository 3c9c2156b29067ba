/*
 * Checks the 16-bit and unsigned 32-bit little-endian stores and loads against bytes written by
 * hand, each direction on its own, so that a store and a load sharing the same mistake still fail.
 */
#include "shared/LittleEndian.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

TEST(LittleEndian, HalfWordsTravelLowByteFirst) {
    struct Case {
        std::uint16_t value;
        std::array<std::uint8_t, 2> bytes;
    };
    const std::vector<Case> cases = {
        {0, {0x00, 0x00}},      {1, {0x01, 0x00}},      {0x4D42, {0x42, 0x4D}},
        {0x00FF, {0xFF, 0x00}}, {0xFF00, {0x00, 0xFF}}, {0xFFFF, {0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 2> stored{};
        StoreLittleEndian16(stored, c.value);
        EXPECT_EQ(stored, c.bytes) << c.value;
        EXPECT_EQ(LoadLittleEndian16(c.bytes), c.value) << c.value;
    }
}

TEST(LittleEndian, UnsignedWordsKeepTheirTopBit) {
    struct Case {
        std::uint32_t value;
        std::array<std::uint8_t, 4> bytes;
    };
    // 0x80000000 and 0xFFFFFFFF lie above INT32_MAX, so these rows need the top byte, 0x80 or 0xFF
    // in bytes[3], to come back as part of an unsigned value.
    const std::vector<Case> cases = {
        {0, {0x00, 0x00, 0x00, 0x00}},          {40, {0x28, 0x00, 0x00, 0x00}},
        {0x12345678, {0x78, 0x56, 0x34, 0x12}}, {0x80000000, {0x00, 0x00, 0x00, 0x80}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 4> stored{};
        StoreLittleEndianU32(stored, c.value);
        EXPECT_EQ(stored, c.bytes) << c.value;
        EXPECT_EQ(LoadLittleEndianU32(c.bytes), c.value) << c.value;
    }
}
