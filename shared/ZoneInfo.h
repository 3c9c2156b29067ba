#pragma once
// The well record that both programs keep and exchange: ZoneInfo is 203 signed 32-bit words,
// identical in memory and (little-endian) on the wire; MatchInfo is a pair of them.
//
// Record 0 of a MatchInfo is the own well on the client and player 1's latest record on the server;
// record 1 is the opponent's well, or player 2's latest record.

#include "shared/Well.h"

#include <cstddef>
#include <cstdint>

// Result states, always from the side of the record's owner.
constexpr std::int32_t ZONE_PLAYING = 0;
constexpr std::int32_t ZONE_WON = 1;
constexpr std::int32_t ZONE_LOST = 2;

struct ZoneInfo {
    std::int32_t zoneId;            // 0 in record 0 of a pair, 1 in record 1
    std::int32_t cells[WELL_CELLS]; // storage order, bottom row first
    std::int32_t changed;           // own record: 1 when changed since the network thread took it
    std::int32_t result;            // ZONE_PLAYING, ZONE_WON or ZONE_LOST
};

struct MatchInfo {
    ZoneInfo records[2];
};

constexpr int ZONE_INFO_WORDS = 203;
constexpr std::size_t ZONE_INFO_BYTES = static_cast<std::size_t>(ZONE_INFO_WORDS) * 4;

static_assert(sizeof(ZoneInfo) == ZONE_INFO_BYTES, "ZoneInfo is 203 words with no padding");
static_assert(offsetof(ZoneInfo, zoneId) == 0 * sizeof(std::int32_t));
static_assert(offsetof(ZoneInfo, cells) == 1 * sizeof(std::int32_t));
static_assert(offsetof(ZoneInfo, changed) == 201 * sizeof(std::int32_t));
static_assert(offsetof(ZoneInfo, result) == 202 * sizeof(std::int32_t));
static_assert(sizeof(MatchInfo) == 2 * ZONE_INFO_BYTES);

// A record with every cell EMPTY_CELL and the given words.
ZoneInfo MakeEmptyZoneInfo(std::int32_t zoneId, std::int32_t changed, std::int32_t result);
