#pragma once
// Pieces of the seeds of the network fuzz targets: the wire bytes of the opening and of records.

#include "shared/ZoneInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The speed byte and the start word as the server sends them.
std::vector<std::uint8_t> OpeningBytes(std::int8_t speed);

// A record whose cells show a pattern of the seed (piece types and empty cells), with the result.
ZoneInfo PatternRecord(int seed, std::int32_t result);

std::vector<std::uint8_t> RecordBytes(const ZoneInfo& record);

// Bytes [from, to) of a buffer.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from,
                                std::size_t to);
