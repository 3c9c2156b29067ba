#pragma once
// The two datagrams by which a client finds a server on its LAN: the query that it broadcasts to
// UDP port LAN_QUERY_PORT, and the server's reply with its TCP port and whether it takes a player.
// Both are written down in docs/protocol.md. Pure encoding and parsing, no socket.
//
//   query, 8 bytes:  'T' 'W' 'Q' 'U' 'E' 'R' 'Y'  version (1)
//   reply, 8 bytes:  'T' 'W' 'A' 'N'  version (1)  state (1, 2 or 3)  TCP port (16 bits, little
//                    endian, 1 to 65535)
//
// A reply is never larger than the query it answers, so a forged sender address gains an
// attacker nothing.

#include "shared/Protocol.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The UDP port where servers that listen on MATCH_PORT answer queries, and where clients send them.
constexpr std::uint16_t LAN_QUERY_PORT = MATCH_PORT;

constexpr std::uint8_t LAN_VERSION = 1;
constexpr std::size_t LAN_QUERY_BYTES = 8;
constexpr std::size_t LAN_REPLY_BYTES = 8;
static_assert(LAN_REPLY_BYTES <= LAN_QUERY_BYTES, "a reply never amplifies its query");

// What the server is doing when it answers.
enum class LanServerState : std::uint8_t {
    WAITS_FOR_PLAYER_1 = 1, // nobody is connected: a client becomes player 1
    WAITS_FOR_PLAYER_2 = 2, // player 1 waits for an opponent: a client starts the match
    FULL = 3,               // a match runs (or is over and the server takes nobody more)
};

struct LanReply {
    LanServerState state = LanServerState::FULL;
    std::uint16_t port = MATCH_PORT; // the TCP port to connect to
};

using LanQueryBytes = std::array<std::uint8_t, LAN_QUERY_BYTES>;
using LanReplyBytes = std::array<std::uint8_t, LAN_REPLY_BYTES>;

// The query, always the same bytes.
LanQueryBytes EncodeLanQuery();

// Whether the datagram is exactly the query: its length, magic and version.
bool IsLanQuery(std::span<const std::uint8_t> datagram);

LanReplyBytes EncodeLanReply(const LanReply& reply);

// Reads a reply of exactly the form above: false for another length, magic or version, a state
// other than 1 to 3, or port 0; `reply` is set only on true.
bool ParseLanReply(std::span<const std::uint8_t> datagram, LanReply& reply);
