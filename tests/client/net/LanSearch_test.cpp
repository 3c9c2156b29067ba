#include "client/net/LanSearch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Answer {
    std::uint8_t host; // the sender is 10.0.0.host
    LanServerState state;
    std::uint16_t port;
};

struct ChoiceCase {
    const char* name;
    std::vector<Answer> answers;
    bool hasServer;
    bool isBest;
    std::uint8_t host;  // when hasServer
    std::uint16_t port; // when hasServer
};

constexpr LanServerState P1 = LanServerState::WAITS_FOR_PLAYER_1;
constexpr LanServerState P2 = LanServerState::WAITS_FOR_PLAYER_2;
constexpr LanServerState FULL = LanServerState::FULL;

class LanChoiceCase : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LanChoiceCase, TakesTheServerWherePlayersMeet) {
    const ChoiceCase& c = GetParam();
    LanChoice choice;
    for (const Answer& answer : c.answers) {
        choice.Offer(Ipv4Address{{10, 0, 0, answer.host}}, LanReply{answer.state, answer.port});
    }
    EXPECT_EQ(choice.HasServer(), c.hasServer);
    EXPECT_EQ(choice.IsBest(), c.isBest);
    if (c.hasServer) {
        const LanServer server = choice.Server();
        EXPECT_EQ(server.address.bytes[0], 10);
        EXPECT_EQ(server.address.bytes[3], c.host);
        EXPECT_EQ(server.port, c.port);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LanChoiceCase,
    ::testing::Values(
        ChoiceCase{"None", {}, false, false, 0, 0},
        ChoiceCase{"OnlyFull", {{1, FULL, 3003}, {2, FULL, 3003}}, false, false, 0, 0},
        ChoiceCase{"OneWaitingForPlayer1", {{1, P1, 3003}}, true, false, 1, 3003},
        ChoiceCase{"FullThenWaiting", {{1, FULL, 3003}, {2, P1, 3003}}, true, false, 2, 3003},
        ChoiceCase{
            "FirstOfTwoWaitingForPlayer1", {{1, P1, 3003}, {2, P1, 3003}}, true, false, 1, 3003},
        ChoiceCase{"Player2WaitedForWinsOverPlayer1",
                   {{1, P1, 3003}, {2, P2, 4000}, {3, P1, 3003}},
                   true,
                   true,
                   2,
                   4000},
        ChoiceCase{
            "FirstOfTwoWaitingForPlayer2", {{5, P2, 3003}, {6, P2, 3003}}, true, true, 5, 3003},
        ChoiceCase{"APortOfTheReply", {{7, P1, 65535}}, true, false, 7, 65535}),
    [](const ::testing::TestParamInfo<ChoiceCase>& param) { return param.param.name; });

} // namespace
