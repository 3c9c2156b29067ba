/*
 * Builds seed bytes through the shared wire encoders, so that the seeds follow the encoding the
 * program itself uses.
 */
#include "fuzz/NetworkSeeds.h"

#include "shared/WireFormat.h"

std::vector<std::uint8_t> OpeningBytes(std::int8_t speed) {
    std::vector<std::uint8_t> bytes;
    const SpeedByteWire speedByte = EncodeSpeedByte(speed);
    const StartWordWire startWord = EncodeStartWord(SERVER_START_WORD);
    bytes.insert(bytes.end(), speedByte.begin(), speedByte.end());
    bytes.insert(bytes.end(), startWord.begin(), startWord.end());
    return bytes;
}

ZoneInfo PatternRecord(int seed, std::int32_t result) {
    ZoneInfo record = MakeEmptyZoneInfo(0, 1, result);
    for (int cell = 0; cell < WELL_CELLS; ++cell) {
        // As 7 and 11 share no factor, 11 cells in a row take each value once: 7 filled, 4 empty.
        // Seed 1 gives 2 in cell 0, and 9, so empty, in cell 1.
        const int value = (cell * 7 + seed * 13) % 11;
        record.cells[cell] = value < 7 ? value : EMPTY_CELL;
    }
    return record;
}

std::vector<std::uint8_t> RecordBytes(const ZoneInfo& record) {
    const ZoneInfoWire wire = EncodeZoneInfo(record);
    return std::vector<std::uint8_t>(wire.begin(), wire.end());
}

// The caller must keep from <= to <= bytes.size(), as nothing checks it here.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from,
                                std::size_t to) {
    return std::vector<std::uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(to));
}
