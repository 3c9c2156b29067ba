#pragma once
// One encode/decode pair per message of the match protocol (docs/protocol.md). Receive buffers are
// decoded here byte by byte; nothing else turns wire bytes into words.

#include "shared/Protocol.h"
#include "shared/ZoneInfo.h"

#include <array>
#include <cstdint>

using SpeedByteWire = std::array<std::uint8_t, SPEED_BYTE_BYTES>;
using StartWordWire = std::array<std::uint8_t, START_WORD_BYTES>;
using ZoneInfoWire = std::array<std::uint8_t, ZONE_INFO_BYTES>;

// The speed byte: one signed 8-bit value.
SpeedByteWire EncodeSpeedByte(std::int8_t speed);
std::int8_t DecodeSpeedByte(const SpeedByteWire& wire);

// The start word: one signed 32-bit little-endian value.
StartWordWire EncodeStartWord(std::int32_t word);
std::int32_t DecodeStartWord(const StartWordWire& wire);

// The record: its 203 words in field order, each little-endian. Every bit pattern decodes; no field
// is checked.
ZoneInfoWire EncodeZoneInfo(const ZoneInfo& record);
ZoneInfo DecodeZoneInfo(const ZoneInfoWire& wire);
