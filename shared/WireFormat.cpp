/*
 * Converts the speed byte, the start word and the well record between values and fixed-size byte
 * arrays. The record's encoder and decoder address their words through the same constants and
 * WordAt, so the two sides agree on each offset. The array types fix the lengths, which is why no
 * function here handles short input.
 */
#include "shared/WireFormat.h"

#include "shared/LittleEndian.h"

#include <cstddef>
#include <span>

namespace {

// The four bytes of word `index` inside a record buffer.
std::span<std::uint8_t, 4> WordAt(ZoneInfoWire& wire, int index) {
    // The index counts words, not bytes: word 202 covers bytes 808 to 811.
    return std::span(wire).subspan(static_cast<std::size_t>(index) * 4).first<4>();
}

std::span<const std::uint8_t, 4> WordAt(const ZoneInfoWire& wire, int index) {
    return std::span(wire).subspan(static_cast<std::size_t>(index) * 4).first<4>();
}

constexpr int ZONE_ID_WORD = 0;
constexpr int FIRST_CELL_WORD = 1;
// Comes to 1 + 200 = 201, which puts the result at 202; the assertion below stops the build if
// this layout and ZONE_INFO_WORDS disagree.
constexpr int CHANGED_WORD = FIRST_CELL_WORD + WELL_CELLS;
constexpr int RESULT_WORD = CHANGED_WORD + 1;
static_assert(RESULT_WORD + 1 == ZONE_INFO_WORDS);

} // namespace

SpeedByteWire EncodeSpeedByte(std::int8_t speed) {
    // A negative speed keeps its bit pattern, so -1 travels as 0xFF.
    return SpeedByteWire{static_cast<std::uint8_t>(speed)};
}

std::int8_t DecodeSpeedByte(const SpeedByteWire& wire) {
    return static_cast<std::int8_t>(wire[0]);
}

StartWordWire EncodeStartWord(std::int32_t word) {
    StartWordWire wire{};
    StoreLittleEndian32(wire, word);
    return wire;
}

std::int32_t DecodeStartWord(const StartWordWire& wire) {
    return LoadLittleEndian32(wire);
}

ZoneInfoWire EncodeZoneInfo(const ZoneInfo& record) {
    ZoneInfoWire wire{};
    StoreLittleEndian32(WordAt(wire, ZONE_ID_WORD), record.zoneId);
    for (int cell = 0; cell < WELL_CELLS; ++cell) {
        StoreLittleEndian32(WordAt(wire, FIRST_CELL_WORD + cell), record.cells[cell]);
    }
    StoreLittleEndian32(WordAt(wire, CHANGED_WORD), record.changed);
    StoreLittleEndian32(WordAt(wire, RESULT_WORD), record.result);
    return wire;
}

ZoneInfo DecodeZoneInfo(const ZoneInfoWire& wire) {
    ZoneInfo record{};
    record.zoneId = LoadLittleEndian32(WordAt(wire, ZONE_ID_WORD));
    for (int cell = 0; cell < WELL_CELLS; ++cell) {
        record.cells[cell] = LoadLittleEndian32(WordAt(wire, FIRST_CELL_WORD + cell));
    }
    record.changed = LoadLittleEndian32(WordAt(wire, CHANGED_WORD));
    record.result = LoadLittleEndian32(WordAt(wire, RESULT_WORD));
    return record;
}
