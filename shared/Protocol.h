#pragma once
// Constants of the match protocol between the client and the server. The wire format itself (the
// opening bytes, the 812-byte record, framing and the result rules) is described in
// docs/protocol.md.

#include <cstddef>
#include <cstdint>

// The TCP port the server listens on, on every local IPv4 address, and the one a client connects
// to, unless the server's --port and the client's Config.txt give another.
constexpr std::uint16_t MATCH_PORT = 3003;

// Sizes of the two opening messages; the record's size is ZONE_INFO_BYTES (shared/ZoneInfo.h).
constexpr std::size_t SPEED_BYTE_BYTES = 1;
constexpr std::size_t START_WORD_BYTES = 4;

// What the server sends in the opening: the speed byte, then the start word.
constexpr std::int8_t SERVER_SPEED = 0;
constexpr std::int32_t SERVER_START_WORD = 0;

// A peer that has vanished without closing (power lost, cable pulled) makes a player's connection
// fail within about this many seconds, so that the next socket call on it fails. The client and
// the bot set it on the socket they connect to the server.
constexpr int SERVER_DEAD_LINK_SECONDS = 20;
