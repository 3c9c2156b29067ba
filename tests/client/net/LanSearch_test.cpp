/*
 * Tests how the LAN search picks a server, first as a pure choice and then over a real socket. The
 * table-driven cases feed replies one by one, in a set order, into a fresh LanChoice and then ask
 * it what it holds, so no network is involved. The last test binds a UDP socket to the query port,
 * lets a second thread answer a query there, and runs SearchLan on the main thread against it.
 */
#include "client/net/LanSearch.h"

#include "platform/Datagram.h"
#include "platform/Socket.h"
#include "shared/Clock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

namespace {

struct Answer {
    std::uint8_t host; // the sender is 10.0.0.host
    LanServerState state;
    std::uint16_t port;
};

struct ChoiceCase {
    const char* name;
    // Offered in this order, which matters: among servers waiting for player 2 the first one
    // offered stays.
    std::vector<Answer> answers;
    bool hasServer;
    // True in the cases that hold a server waiting for player 2, which no later answer replaces; a
    // server waiting for player 1 can still be displaced.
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
    // Server() is read only when a choice exists, so the zeros in the "None" and "OnlyFull" rows
    // are never compared.
    if (c.hasServer) {
        const LanServer server = choice.Server();
        EXPECT_EQ(server.address.bytes[0], 10);
        EXPECT_EQ(server.address.bytes[3], c.host);
        EXPECT_EQ(server.port, c.port);
    }
}

// With answers 1 (P1), 2 (P2), 3 (P1) the choice goes to 2 and stays there. With P1 alone the
// lower address wins, then the lower port: 5:4000 beats 6:3003, and 5:3003 beats both 5:4000 and
// 5:3500.
INSTANTIATE_TEST_SUITE_P(
    Answers, LanChoiceCase,
    ::testing::Values(
        ChoiceCase{"None", {}, false, false, 0, 0},
        ChoiceCase{"OnlyFull", {{1, FULL, 3003}, {2, FULL, 3003}}, false, false, 0, 0},
        ChoiceCase{"OneWaitingForPlayer1", {{1, P1, 3003}}, true, false, 1, 3003},
        ChoiceCase{"FullThenWaiting", {{1, FULL, 3003}, {2, P1, 3003}}, true, false, 2, 3003},
        ChoiceCase{
            "LowerOfTwoWaitingForPlayer1", {{1, P1, 3003}, {2, P1, 3003}}, true, false, 1, 3003},
        ChoiceCase{"LowerOfTwoWaitingForPlayer1ThatAnsweredLast",
                   {{200, P1, 3003}, {30, P1, 3003}},
                   true,
                   false,
                   30,
                   3003},
        ChoiceCase{"LowerPortOfOneAddress",
                   {{5, P1, 4000}, {5, P1, 3003}, {5, P1, 3500}},
                   true,
                   false,
                   5,
                   3003},
        ChoiceCase{
            "LowerAddressBeforeLowerPort", {{6, P1, 3003}, {5, P1, 4000}}, true, false, 5, 4000},
        ChoiceCase{"Player2WaitedForWinsOverPlayer1",
                   {{1, P1, 3003}, {2, P2, 4000}, {3, P1, 3003}},
                   true,
                   true,
                   2,
                   4000},
        ChoiceCase{
            "FirstOfTwoWaitingForPlayer2", {{6, P2, 3003}, {5, P2, 3003}}, true, true, 6, 3003},
        ChoiceCase{"Player1WaitedForAfterALowerEmptyOne",
                   {{1, P1, 3003}, {9, P2, 3003}},
                   true,
                   true,
                   9,
                   3003},
        ChoiceCase{"APortOfTheReply", {{7, P1, 65535}}, true, false, 7, 65535}),
    [](const ::testing::TestParamInfo<ChoiceCase>& param) { return param.param.name; });

// The address decides by its value, byte by byte from the first; a server's reply from the
// loopback (the client's own machine, which also answers from its LAN address) comes last.
struct AddressCase {
    const char* name;
    std::vector<Ipv4Address> senders; // all waiting for player 1, on port 3003
    Ipv4Address chosen;
};

class LanChoiceAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(LanChoiceAddress, TakesTheLowestAddressAndTheLoopbackLast) {
    const AddressCase& c = GetParam();
    LanChoice choice;
    for (const Ipv4Address& sender : c.senders) {
        choice.Offer(sender, LanReply{P1, 3003});
    }
    // An assertion that ends the test, because Server() below needs a choice to exist.
    ASSERT_TRUE(choice.HasServer());
    const LanServer server = choice.Server();
    // Copied into vectors so that the four bytes are compared by value and printed on a mismatch;
    // the bare arrays would compare as pointers.
    EXPECT_EQ(std::vector<std::uint8_t>(server.address.bytes, server.address.bytes + 4),
              std::vector<std::uint8_t>(c.chosen.bytes, c.chosen.bytes + 4));
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LanChoiceAddress,
    ::testing::Values(
        AddressCase{"FirstByteFirst",
                    {{{192, 168, 1, 2}}, {{10, 200, 0, 1}}, {{172, 16, 0, 1}}},
                    {{10, 200, 0, 1}}},
        AddressCase{"LastByteAsANumber", {{{10, 0, 0, 100}}, {{10, 0, 0, 20}}}, {{10, 0, 0, 20}}},
        AddressCase{"LoopbackAfterAHigherLanAddress",
                    {{{127, 0, 0, 1}}, {{192, 168, 1, 5}}, {{192, 168, 1, 9}}},
                    {{192, 168, 1, 5}}},
        AddressCase{"LoopbackAloneIsTaken", {{{127, 0, 0, 1}}}, {{127, 0, 0, 1}}}),
    [](const ::testing::TestParamInfo<AddressCase>& param) { return param.param.name; });

} // namespace

namespace {

// Answers the first query that comes to LAN_QUERY_PORT within two seconds, as a server waiting
// for player 1 on TCP port 4321 would, and reports whether one came.
bool AnswerOneQuery(Socket socket) {
    // One byte more than a query, so that a longer datagram shows its excess length instead of
    // being cut down to the size of a valid query.
    std::array<std::uint8_t, LAN_QUERY_BYTES + 1> datagram{};
    // 40 waits of at most 50 ms make up the two seconds; a datagram that is no query uses up one
    // of them.
    for (int slice = 0; slice < 40; ++slice) {
        NetWaitItem item{socket, true};
        if (NetWait(&item, 1, 50) < 0) {
            return false;
        }
        Ipv4Address sender;
        std::uint16_t senderPort = 0;
        const std::ptrdiff_t length =
            NetRecvFromNow(socket, datagram.data(), datagram.size(), sender, senderPort);
        // The length is tested before the cast, since a negative one would turn into a huge size.
        if (length > 0 && IsLanQuery(std::span<const std::uint8_t>(
                              datagram.data(), static_cast<std::size_t>(length)))) {
            const LanReplyBytes reply =
                EncodeLanReply(LanReply{LanServerState::WAITS_FOR_PLAYER_1, 4321});
            return NetSendTo(socket, reply.data(), reply.size(), sender, senderPort);
        }
    }
    return false;
}

} // namespace

// The test runs in a network namespace whose only interface is its loopback, which cannot
// broadcast: a server there is still found, through the query to 127.0.0.1.
TEST(LanSearch, FindsAServerOnTheOwnMachineWithNoOtherInterface) {
    ASSERT_TRUE(NetStartup());
    Socket answerer = NetOpenUdp();
    // Bound before the thread and the search start, so a query sent at once is queued on the
    // socket and not lost. A failed assertion here also returns while no thread is running yet.
    ASSERT_TRUE(NetBindUdp(answerer, LAN_QUERY_PORT));
    bool answered = false;
    std::thread server([&] { answered = AnswerOneQuery(answerer); });
    LanServer found{};
    const LanSearchStatus status = SearchLan(found, RealClock(), nullptr);
    // The join comes before the close because the thread still uses the socket, and before the
    // read of `answered`, which the thread writes without a lock.
    server.join();
    NetClose(answerer);
    EXPECT_TRUE(answered);
    ASSERT_EQ(status, LanSearchStatus::FOUND);
    EXPECT_EQ(found.address.bytes[0], 127);
    EXPECT_EQ(found.address.bytes[1], 0);
    EXPECT_EQ(found.address.bytes[2], 0);
    EXPECT_EQ(found.address.bytes[3], 1);
    // The port out of the reply's content, not the UDP port that the reply was sent from.
    EXPECT_EQ(found.port, 4321);
}
