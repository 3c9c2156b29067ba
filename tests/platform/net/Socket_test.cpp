// The contract of platform/Socket.h on the backend that the test program links: the real one of
// this build (BSD sockets natively, Winsock 2 in the Windows build under wine), on 127.0.0.1 only,
// and the scripted sockets of the fake backend, which stand for it in the other tests. The other
// end of a connection is ContractPeer.h's. Every wait has a time limit.

#include "platform/Socket.h"
#include "tests/platform/net/ContractPeer.h"
#include "tests/support/NetTestKit.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int RECEIVE_LIMIT_MS = 2000;

// A listener on a free loopback port, closed at the end of the test.
struct Listener {
    Listener() {
        if (NetBindAny(socket, 0) && NetListen(socket, 4)) {
            port = NetLocalPort(socket);
        }
    }
    ~Listener() { NetClose(socket); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    Socket socket = NetOpenTcp();
    std::uint16_t port = 0;
};

} // namespace

TEST(SocketListen, ASecondListenerNeverTakesAPortThatIsHeld) {
    Listener first;
    ASSERT_NE(first.port, 0);
    Socket second = NetOpenTcp();
    EXPECT_FALSE(NetBindAny(second, first.port));
    EXPECT_FALSE(NetListen(second, 4)) << "a failed bind must not listen on a port of its own";
    NetClose(second);

    Socket player = ConnectLoopback(first.port);
    ASSERT_TRUE(player.IsValid());
    Socket accepted = NetAccept(first.socket);
    EXPECT_TRUE(accepted.IsValid()) << "the connection reached the first listener";
    NetClose(accepted);
    NetClose(player);
}

TEST(SocketListen, APortIsBoundAgainAtOnceAfterItsListenerHasEnded) {
    if (const char* cannot = CannotGive(ContractNeed::TCP_STACK)) {
        GTEST_SKIP() << cannot;
    }
    std::uint16_t port = 0;
    {
        Listener ended;
        ASSERT_NE(ended.port, 0);
        port = ended.port;
        Socket player = ConnectLoopback(port);
        Socket accepted = NetAccept(ended.socket);
        ASSERT_TRUE(accepted.IsValid());
        // The listening side closes first, so its end of the connection lingers in TIME_WAIT, as
        // when a server with players connected is ended.
        NetClose(accepted);
        EXPECT_TRUE(SeesEndWithin(player, RECEIVE_LIMIT_MS));
        NetClose(player);
    }
    Socket restarted = NetOpenTcp();
    EXPECT_TRUE(NetBindAny(restarted, port));
    EXPECT_TRUE(NetListen(restarted, 4));
    NetClose(restarted);
}

TEST(SocketCalls, InvalidUnboundAndNonListeningSocketsFailAtOnce) {
    const Socket invalid;
    std::uint8_t byte = 0;
    bool readable = false;
    EXPECT_FALSE(NetBindAny(invalid, 0));
    EXPECT_FALSE(NetListen(invalid, 1));
    EXPECT_FALSE(NetAccept(invalid).IsValid());
    EXPECT_EQ(NetLocalPort(invalid), 0);
    EXPECT_FALSE(NetConnect(invalid, "127.0.0.1", 1));
    EXPECT_EQ(NetSend(invalid, &byte, 1), -1);
    EXPECT_EQ(NetRecv(invalid, &byte, 1), -1);
    EXPECT_EQ(NetSelectReadable(&invalid, 1, &readable, 0), -1);
    NetShutdown(invalid);
    NetClose(invalid);

    Socket unbound = NetOpenTcp();
    ASSERT_TRUE(unbound.IsValid());
    EXPECT_FALSE(NetListen(unbound, 1));
    EXPECT_FALSE(NetAccept(unbound).IsValid());
    NetClose(unbound);
}

struct AddressCase {
    const char* text;
    bool connects;
};

class SocketConnectAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SocketConnectAddress, OnlyDottedAddressTextsConnect) {
    Listener listener;
    ASSERT_NE(listener.port, 0);
    Socket socket = NetOpenTcp();
    EXPECT_EQ(NetConnect(socket, GetParam().text, listener.port), GetParam().connects);
    NetClose(socket);
}

INSTANTIATE_TEST_SUITE_P(Texts, SocketConnectAddress,
                         ::testing::Values(AddressCase{"127.0.0.1", true},
                                           AddressCase{"127.1", true}, // inet_addr's short form
                                           AddressCase{"localhost", false},
                                           AddressCase{"127.0.0.256", false},
                                           AddressCase{"", false}, AddressCase{nullptr, false}));

struct Ipv4Case {
    const char* text;
    bool converts;
    std::array<std::uint8_t, 4> bytes; // when it converts
};

std::array<std::uint8_t, 4> BytesOf(const Ipv4Address& address) {
    return {address.bytes[0], address.bytes[1], address.bytes[2], address.bytes[3]};
}

class SocketParseIpv4 : public ::testing::TestWithParam<Ipv4Case> {};

TEST_P(SocketParseIpv4, ConvertsAddressTextOnly) {
    Ipv4Address address;
    EXPECT_EQ(NetParseIpv4(GetParam().text, address), GetParam().converts);
    if (GetParam().converts) {
        EXPECT_EQ(BytesOf(address), GetParam().bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SocketParseIpv4,
    ::testing::Values(Ipv4Case{"192.168.1.20", true, {192, 168, 1, 20}},
                      Ipv4Case{"127.1", true, {127, 0, 0, 1}}, // inet_addr's short form
                      Ipv4Case{"10.0.0.255", true, {10, 0, 0, 255}},
                      Ipv4Case{"localhost", false, {}}, Ipv4Case{"127.0.0.256", false, {}},
                      Ipv4Case{"255.255.255.255", false, {}}, Ipv4Case{"", false, {}},
                      Ipv4Case{nullptr, false, {}}));

class SocketLookupIpv4 : public ::testing::TestWithParam<Ipv4Case> {};

// Only names that the hosts file (or, on Windows, the resolver itself) answers: no lookup here
// sends a query to a DNS server.
TEST_P(SocketLookupIpv4, FindsNamesAndTakesAddressesAsTheyAre) {
    Ipv4Address address;
    EXPECT_EQ(NetLookupIpv4(GetParam().text, address), GetParam().converts);
    if (GetParam().converts) {
        EXPECT_EQ(BytesOf(address), GetParam().bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, SocketLookupIpv4,
                         ::testing::Values(Ipv4Case{"localhost", true, {127, 0, 0, 1}},
                                           Ipv4Case{"10.1.2.3", true, {10, 1, 2, 3}},
                                           Ipv4Case{"127.1", true, {127, 0, 0, 1}},
                                           Ipv4Case{"", false, {}}, Ipv4Case{nullptr, false, {}}));

TEST(SocketConnectIpv4, ConnectsToTheAddressAtThePort) {
    Listener listener;
    ASSERT_NE(listener.port, 0);
    Ipv4Address loopback;
    ASSERT_TRUE(NetParseIpv4("127.0.0.1", loopback));
    Socket socket = NetOpenTcp();
    EXPECT_TRUE(NetConnectIpv4(socket, loopback, listener.port));
    Socket accepted = NetAccept(listener.socket);
    EXPECT_TRUE(accepted.IsValid());
    NetClose(accepted);
    NetClose(socket);
    EXPECT_FALSE(NetConnectIpv4(Socket{}, loopback, listener.port));
}

TEST(SocketConnect, ARefusedConnectionFails) {
    if (const char* cannot = CannotGive(ContractNeed::REFUSING_PEER)) {
        GTEST_SKIP() << cannot;
    }
    std::uint16_t freePort = 0;
    {
        Listener closed;
        freePort = closed.port;
    }
    ASSERT_NE(freePort, 0);
    Socket socket = NetOpenTcp();
    EXPECT_FALSE(NetConnect(socket, "127.0.0.1", freePort));
    NetClose(socket);
    // The refusal is told apart from a connection that got no answer.
    socket = NetOpenTcp();
    EXPECT_EQ(NetConnectIpv4Result(socket, Ipv4Address{{127, 0, 0, 1}}, freePort),
              NetConnectResult::REFUSED);
    NetClose(socket);
    EXPECT_EQ(NetConnectIpv4Result(Socket{}, Ipv4Address{{127, 0, 0, 1}}, freePort),
              NetConnectResult::FAILED);
}

TEST(SocketSelect, TellsWhichSocketHasDataAndWhichConnectionEnded) {
    std::optional<ContractLink> quiet = OpenContractLink();
    std::optional<ContractLink> busy = OpenContractLink();
    ASSERT_TRUE(quiet && busy);
    const std::array<Socket, 2> sockets{quiet->local, busy->local};
    bool readable[2] = {true, true};
    EXPECT_EQ(NetSelectReadable(sockets.data(), 2, readable, 0), 0);
    EXPECT_FALSE(readable[0] || readable[1]);

    const std::array<std::uint8_t, 1> byte{7};
    ASSERT_TRUE(PeerSends(*busy, byte));
    EXPECT_EQ(NetSelectReadable(sockets.data(), 2, readable, RECEIVE_LIMIT_MS), 1);
    EXPECT_FALSE(readable[0]);
    EXPECT_TRUE(readable[1]);

    PeerCloses(*quiet);
    std::uint8_t received = 0;
    ASSERT_EQ(NetRecv(busy->local, &received, 1), 1);
    EXPECT_EQ(NetSelectReadable(sockets.data(), 2, readable, RECEIVE_LIMIT_MS), 1);
    EXPECT_TRUE(readable[0]) << "an ended connection counts as readable";
    EXPECT_FALSE(readable[1]);
    EXPECT_EQ(NetRecv(quiet->local, &received, 1), 0);

    CloseContractLink(*quiet);
    CloseContractLink(*busy);
}

TEST(SocketSelect, WithNoSocketsItWaitsForTheTime) {
    const std::chrono::milliseconds start = WaitTime();
    EXPECT_EQ(NetSelectReadable(nullptr, 0, nullptr, 50), 0);
    EXPECT_GE(WaitTime() - start, 40ms);
}

TEST(SocketShutdown, EndsAReceiveBlockedInAnotherThreadAndLaterCallsFail) {
    std::optional<ContractLink> link = OpenContractLink();
    ASSERT_TRUE(link);
    std::promise<std::ptrdiff_t> result;
    std::future<std::ptrdiff_t> blocked = result.get_future();
    std::thread receiver([&] {
        std::uint8_t byte = 0;
        result.set_value(NetRecv(link->local, &byte, 1));
    });
    std::this_thread::sleep_for(100ms);
    NetShutdown(link->local);
    const bool woke =
        blocked.wait_for(std::chrono::milliseconds(RECEIVE_LIMIT_MS)) == std::future_status::ready;
    EXPECT_TRUE(woke);
    if (!woke) {
        // Ending the connection from the other side lets the thread end, so the test can.
        PeerCloses(*link);
    }
    receiver.join();
    EXPECT_LE(blocked.get(), 0);

    EXPECT_TRUE(link->local.IsValid());
    const std::uint8_t byte = 1;
    EXPECT_EQ(NetSend(link->local, &byte, 1), -1);
    std::uint8_t received = 0;
    EXPECT_LE(NetRecv(link->local, &received, 1), 0);
    CloseContractLink(*link);
}

TEST(SocketWithoutWaiting, ReceiveTellsNothingWaitingThenDataThenTheEnd) {
    std::optional<ContractLink> link = OpenContractLink();
    ASSERT_TRUE(link.has_value());
    std::array<std::uint8_t, 8> bytes{};
    EXPECT_EQ(NetRecvNow(link->local, bytes.data(), bytes.size()), NET_NOTHING_WAITING);

    const std::array<std::uint8_t, 3> sent{7, 8, 9};
    ASSERT_TRUE(PeerSendsNow(*link, sent));
    ASSERT_TRUE(ReadableWithin(link->local, RECEIVE_LIMIT_MS));
    EXPECT_EQ(NetRecvNow(link->local, bytes.data(), bytes.size()), 3);
    EXPECT_EQ(bytes[2], 9);

    PeerCloses(*link);
    ASSERT_TRUE(ReadableWithin(link->local, RECEIVE_LIMIT_MS));
    EXPECT_EQ(NetRecvNow(link->local, bytes.data(), bytes.size()), 0);
    CloseContractLink(*link);
    EXPECT_EQ(NetRecvNow(Socket{}, bytes.data(), bytes.size()), -1);
    EXPECT_EQ(NetSendNow(Socket{}, bytes.data(), bytes.size()), -1);
}

TEST(SocketWithoutWaiting, SendTakesNothingOnceThePeerStopsReadingAndCanAgainWhenItHasRead) {
    if (const char* cannot = CannotGive(ContractNeed::FULL_BUFFERS)) {
        GTEST_SKIP() << cannot;
    }
    std::optional<LoopbackPair> pair = OpenLoopbackPair();
    ASSERT_TRUE(pair.has_value());
    ASSERT_TRUE(NetSetSendBuffer(pair->sender, 8192));
    NetWaitItem item;
    item.socket = pair->sender;
    item.write = true;
    EXPECT_EQ(NetWait(&item, 1, 0), 1);
    EXPECT_TRUE(item.writable);

    // The receiver reads nothing: the buffers fill, and a send then takes nothing.
    std::array<std::uint8_t, 4096> chunk{};
    std::size_t total = 0;
    std::ptrdiff_t taken = 1;
    for (int send = 0; send < 100000 && taken > 0; ++send) {
        taken = NetSendNow(pair->sender, chunk.data(), chunk.size());
        total += taken > 0 ? static_cast<std::size_t>(taken) : 0;
    }
    EXPECT_EQ(taken, 0);
    EXPECT_GT(total, 0u);

    // Once the receiver has read everything, the sender can send again.
    std::size_t drained = 0;
    for (int read = 0; read < 100000 && drained < total; ++read) {
        if (!ReadableWithin(pair->receiver, RECEIVE_LIMIT_MS)) {
            break;
        }
        std::ptrdiff_t count = NetRecvNow(pair->receiver, chunk.data(), chunk.size());
        drained += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    EXPECT_EQ(drained, total);
    EXPECT_EQ(NetWait(&item, 1, RECEIVE_LIMIT_MS), 1);
    EXPECT_TRUE(item.writable);
    CloseLoopbackPair(*pair);
}

TEST(SocketWait, WaitsOnlyForWhatEachItemAsks) {
    std::optional<ContractLink> link = OpenContractLink();
    ASSERT_TRUE(link.has_value());
    const std::array<std::uint8_t, 1> sent{1};
    ASSERT_TRUE(PeerSendsNow(*link, sent));
    ASSERT_TRUE(ReadableWithin(link->local, RECEIVE_LIMIT_MS));

    // The receiver has data but is asked only whether it can send; the other socket asks nothing.
    NetWaitItem items[2];
    items[0].socket = link->local;
    items[0].write = true;
    items[1].socket = link->other;
    EXPECT_EQ(NetWait(items, 2, 0), 1);
    EXPECT_FALSE(items[0].readable);
    EXPECT_TRUE(items[0].writable);
    EXPECT_FALSE(items[1].readable);
    EXPECT_FALSE(items[1].writable);

    items[0].read = true;
    items[0].write = false;
    EXPECT_EQ(NetWait(items, 2, 0), 1);
    EXPECT_TRUE(items[0].readable);
    EXPECT_FALSE(items[0].writable);

    NetWaitItem invalid;
    invalid.read = true;
    EXPECT_EQ(NetWait(&invalid, 1, 0), -1);
    CloseContractLink(*link);
}

// Whether the limit takes effect is shown where a link really dies (the server's dead-link tests);
// here: the limit read back from an accepted socket is the one asked for, in the option's own
// unit, and a connection works as before, whatever else the stack accepted (wine refuses some
// options).
TEST(SocketDeadLink, AConnectionWithTheLimitWorksAsBeforeAndAnInvalidSocketIsRefused) {
    std::optional<ContractLink> link = OpenContractLink();
    ASSERT_TRUE(link.has_value());
    // A stack that takes every option gives the limit back; one that refuses some (wine, which
    // holds no limit on unacknowledged data) gives none back.
    const bool otherTook = NetLimitDeadLink(link->other, 20);
    const bool localTook = NetLimitDeadLink(link->local, 20);
    EXPECT_EQ(NetDeadLinkLimitMs(link->local), localTook ? 20000 : -1)
        << "the accepted socket's limit";
    EXPECT_EQ(NetDeadLinkLimitMs(link->other), otherTook ? 20000 : -1)
        << "the connecting socket's limit";
    EXPECT_EQ(NetDeadLinkLimitMs(Socket{}), -1);
    const std::array<std::uint8_t, 2> sent{4, 5};
    ASSERT_TRUE(PeerSends(*link, sent));
    std::array<std::uint8_t, 2> received{};
    EXPECT_EQ(RecvWithin(link->local, received, RECEIVE_LIMIT_MS), 2u);
    EXPECT_EQ(received, sent);
    EXPECT_FALSE(NetLimitDeadLink(Socket{}, 20));
    EXPECT_FALSE(NetSetSendBuffer(Socket{}, 8192));
    EXPECT_FALSE(NetSetReceiveBuffer(Socket{}, 8192));
    CloseContractLink(*link);
}
