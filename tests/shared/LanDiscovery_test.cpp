/*
 * Fixes the two datagrams of the LAN search byte by byte and checks that the parsers take nothing
 * but that exact form. A query is seven letters and a version byte; a reply is four letters, a
 * version, a state and a port with its low byte first. Both are eight bytes long, so the length
 * cannot tell one from the other, and each table includes the other kind as a case to refuse. The
 * encoders are checked against written bytes and not through the parsers, so an error made alike
 * on both sides would still show.
 */
#include "shared/LanDiscovery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes QUERY = {'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 1};

TEST(LanQuery, HasItsWrittenBytes) {
    const LanQueryBytes query = EncodeLanQuery();
    EXPECT_EQ(Bytes(query.begin(), query.end()), QUERY);
}

// A datagram and whether it must be taken for a query. The name becomes part of the test's name,
// so it must be unique and free of spaces and punctuation.
struct QueryCase {
    const char* name;
    Bytes datagram;
    bool isQuery;
};

class LanQueryCase : public ::testing::TestWithParam<QueryCase> {};

TEST_P(LanQueryCase, OnlyTheExactFormIsAQuery) {
    EXPECT_EQ(IsLanQuery(GetParam().datagram), GetParam().isQuery);
}

// Each refused row but the empty one and the reply differs from QUERY in a single way: one byte
// missing, one added, a wrong letter, lower case or another version. A longer datagram is refused
// even though it starts with a valid query.
INSTANTIATE_TEST_SUITE_P(
    Datagrams, LanQueryCase,
    ::testing::Values(QueryCase{"Exact", QUERY, true}, QueryCase{"Empty", {}, false},
                      QueryCase{"Short", {'T', 'W', 'Q', 'U', 'E', 'R', 'Y'}, false},
                      QueryCase{"Long", {'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 1, 0}, false},
                      QueryCase{"WrongMagic", {'T', 'W', 'Q', 'U', 'E', 'R', 'X', 1}, false},
                      QueryCase{"LowerCaseMagic", {'t', 'w', 'q', 'u', 'e', 'r', 'y', 1}, false},
                      QueryCase{"WrongVersion", {'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 2}, false},
                      QueryCase{"VersionZero", {'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 0}, false},
                      QueryCase{"AReply", {'T', 'W', 'A', 'N', 1, 1, 0xBB, 0x0B}, false}),
    [](const ::testing::TestParamInfo<QueryCase>& param) { return param.param.name; });

// The port 3003 is 0x0BBB and goes out as BB 0B. The port 65535 shows that both bytes are used in
// full.
TEST(LanReply, HasItsWrittenBytes) {
    const LanReplyBytes reply = EncodeLanReply(LanReply{LanServerState::WAITS_FOR_PLAYER_2, 3003});
    EXPECT_EQ(Bytes(reply.begin(), reply.end()), (Bytes{'T', 'W', 'A', 'N', 1, 2, 0xBB, 0x0B}));
    const LanReplyBytes full = EncodeLanReply(LanReply{LanServerState::FULL, 65535});
    EXPECT_EQ(Bytes(full.begin(), full.end()), (Bytes{'T', 'W', 'A', 'N', 1, 3, 0xFF, 0xFF}));
}

// A row for the reply parser; rows that must be refused fill the last two fields with values that
// the test does not look at.
struct ReplyCase {
    const char* name;
    Bytes datagram;
    bool valid;
    LanServerState state; // when valid
    std::uint16_t port;   // when valid
};

class LanReplyCase : public ::testing::TestWithParam<ReplyCase> {};

// Checks the return value and also the output: a refused datagram must not change the caller's
// reply, not even in part.
TEST_P(LanReplyCase, OnlyTheExactFormIsRead) {
    const ReplyCase& c = GetParam();
    // Values set beforehand to make a write visible. The port 1234 occurs in no row, so it also
    // proves the write in the case Full, whose state equals the one set here.
    LanReply reply{LanServerState::FULL, 1234};
    EXPECT_EQ(ParseLanReply(c.datagram, reply), c.valid);
    if (c.valid) {
        EXPECT_EQ(reply.state, c.state);
        EXPECT_EQ(reply.port, c.port);
    } else {
        EXPECT_EQ(reply.state, LanServerState::FULL) << "a refused reply leaves it as it was";
        EXPECT_EQ(reply.port, 1234);
    }
}

constexpr LanServerState P1 = LanServerState::WAITS_FOR_PLAYER_1;
constexpr LanServerState P2 = LanServerState::WAITS_FOR_PLAYER_2;
constexpr LanServerState FULL = LanServerState::FULL;

// States 1 to 3 are taken, and 0, 4 and 255 mark the outside of that range. Port 0 is refused,
// while 1 and 65535, the ends of the range, are taken. A0 0F is 0x0FA0, or 4000, which a reader
// with the bytes swapped would get wrong.
INSTANTIATE_TEST_SUITE_P(
    Datagrams, LanReplyCase,
    ::testing::Values(
        ReplyCase{"WaitsForPlayer1", {'T', 'W', 'A', 'N', 1, 1, 0xBB, 0x0B}, true, P1, 3003},
        ReplyCase{"WaitsForPlayer2", {'T', 'W', 'A', 'N', 1, 2, 0xA0, 0x0F}, true, P2, 4000},
        ReplyCase{"Full", {'T', 'W', 'A', 'N', 1, 3, 0x01, 0x00}, true, FULL, 1},
        ReplyCase{"HighestPort", {'T', 'W', 'A', 'N', 1, 1, 0xFF, 0xFF}, true, P1, 65535},
        ReplyCase{"Empty", {}, false, FULL, 0},
        ReplyCase{"Short", {'T', 'W', 'A', 'N', 1, 1, 0xBB}, false, FULL, 0},
        ReplyCase{"Long", {'T', 'W', 'A', 'N', 1, 1, 0xBB, 0x0B, 0}, false, FULL, 0},
        ReplyCase{"WrongMagic", {'T', 'W', 'A', 'M', 1, 1, 0xBB, 0x0B}, false, FULL, 0},
        ReplyCase{"WrongVersion", {'T', 'W', 'A', 'N', 2, 1, 0xBB, 0x0B}, false, FULL, 0},
        ReplyCase{"StateZero", {'T', 'W', 'A', 'N', 1, 0, 0xBB, 0x0B}, false, FULL, 0},
        ReplyCase{"StateFour", {'T', 'W', 'A', 'N', 1, 4, 0xBB, 0x0B}, false, FULL, 0},
        ReplyCase{"StateAllOnes", {'T', 'W', 'A', 'N', 1, 0xFF, 0xBB, 0x0B}, false, FULL, 0},
        ReplyCase{"PortZero", {'T', 'W', 'A', 'N', 1, 1, 0, 0}, false, FULL, 0},
        ReplyCase{"AQuery", QUERY, false, FULL, 0}),
    [](const ::testing::TestParamInfo<ReplyCase>& param) { return param.param.name; });

} // namespace
