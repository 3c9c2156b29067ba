/*
 * Builds and recognises the LAN query and reply as fixed 8-byte arrays. A query has a single valid
 * form, so checking one means encoding it afresh and comparing; a reply varies in state and port,
 * so its parser tests the fixed bytes first and then each field. The reply's writer and reader
 * share the same position constants, so a field that moves does so for both.
 */
#include "shared/LanDiscovery.h"

#include "shared/LittleEndian.h"

#include <algorithm>

namespace {

constexpr std::array<std::uint8_t, 7> QUERY_MAGIC = {'T', 'W', 'Q', 'U', 'E', 'R', 'Y'};
constexpr std::array<std::uint8_t, 4> REPLY_MAGIC = {'T', 'W', 'A', 'N'};

// Byte positions of the reply's fields after its magic.
constexpr std::size_t REPLY_VERSION_AT = 4;
constexpr std::size_t REPLY_STATE_AT = 5;
constexpr std::size_t REPLY_PORT_AT = 6;

// Guards the later cast to LanServerState. It relies on the states being contiguous, so a state
// added after FULL needs the upper bound moved.
bool IsKnownState(std::uint8_t state) {
    return state >= static_cast<std::uint8_t>(LanServerState::WAITS_FOR_PLAYER_1) &&
           state <= static_cast<std::uint8_t>(LanServerState::FULL);
}

} // namespace

LanQueryBytes EncodeLanQuery() {
    LanQueryBytes query{};
    std::copy(QUERY_MAGIC.begin(), QUERY_MAGIC.end(), query.begin());
    query[QUERY_MAGIC.size()] = LAN_VERSION;
    return query;
}

bool IsLanQuery(std::span<const std::uint8_t> datagram) {
    const LanQueryBytes query = EncodeLanQuery();
    return datagram.size() == query.size() &&
           std::equal(datagram.begin(), datagram.end(), query.begin());
}

LanReplyBytes EncodeLanReply(const LanReply& reply) {
    LanReplyBytes bytes{};
    std::copy(REPLY_MAGIC.begin(), REPLY_MAGIC.end(), bytes.begin());
    bytes[REPLY_VERSION_AT] = LAN_VERSION;
    bytes[REPLY_STATE_AT] = static_cast<std::uint8_t>(reply.state);
    // Port 3003 is 0x0BBB, so byte 6 becomes 0xBB and byte 7 becomes 0x0B.
    StoreLittleEndian16(std::span<std::uint8_t, 2>(bytes.data() + REPLY_PORT_AT, 2), reply.port);
    return bytes;
}

bool ParseLanReply(std::span<const std::uint8_t> datagram, LanReply& reply) {
    // The length must be tested first: the operands after it read fixed positions of the datagram
    // unchecked.
    if (datagram.size() != LAN_REPLY_BYTES ||
        !std::equal(REPLY_MAGIC.begin(), REPLY_MAGIC.end(), datagram.begin()) ||
        datagram[REPLY_VERSION_AT] != LAN_VERSION || !IsKnownState(datagram[REPLY_STATE_AT])) {
        return false;
    }
    const std::uint16_t port =
        LoadLittleEndian16(std::span<const std::uint8_t, 2>(datagram.data() + REPLY_PORT_AT, 2));
    if (port == 0) {
        return false;
    }
    reply.state = static_cast<LanServerState>(datagram[REPLY_STATE_AT]);
    reply.port = port;
    return true;
}
