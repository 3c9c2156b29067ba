// The contract of platform/Datagram.h on the backend that the test program links: the real one of
// this build (BSD sockets natively, Winsock 2 in the Windows build under wine), in a network
// namespace of its own with one broadcast-capable interface that its launcher adds
// (with_lan_interface.sh), and the fake backend's scripted datagrams (ScriptedLan.cpp). The
// broadcast address comes in GAME_TEST_BROADCAST. Every wait has a time limit.

#include "platform/Datagram.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int RECEIVE_LIMIT_MS = 2000;
const Ipv4Address LOOPBACK{{127, 0, 0, 1}};

// A UDP socket bound to a free port (or the port given), closed at the end of the test.
struct Endpoint {
    // A failed bind leaves port at 0, so a case tells success by port not being 0. With wanted at
    // 0 the number is not known beforehand, so NetLocalPort reads it back.
    explicit Endpoint(std::uint16_t wanted = 0) {
        if (NetBindUdp(socket, wanted)) {
            port = NetLocalPort(socket);
        }
    }
    // Runs when the test body's locals go, thus before TearDown calls NetCleanup.
    ~Endpoint() { NetClose(socket); }
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    Socket socket = NetOpenUdp();
    std::uint16_t port = 0;
};

// The next datagram within the limit: its length or what NetRecvFromNow said.
std::ptrdiff_t ReceiveWithin(Socket socket, std::vector<std::uint8_t>& buffer, Ipv4Address& from,
                             std::uint16_t& fromPort) {
    NetWaitItem item{socket, true};
    // A wait that times out and one that fails both come back as NET_NOTHING_WAITING, so a case
    // expecting a length fails on the comparison instead of hanging. from and fromPort are then
    // left as the caller set them.
    if (NetWait(&item, 1, RECEIVE_LIMIT_MS) != 1) {
        return NET_NOTHING_WAITING;
    }
    return NetRecvFromNow(socket, buffer.data(), buffer.size(), from, fromPort);
}

std::string Text(Ipv4Address address) {
    return std::to_string(address.bytes[0]) + "." + std::to_string(address.bytes[1]) + "." +
           std::to_string(address.bytes[2]) + "." + std::to_string(address.bytes[3]);
}

class Datagram : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown.
    void SetUp() override { ASSERT_TRUE(NetStartup()); }
    void TearDown() override { NetCleanup(); }
};

TEST_F(Datagram, ArrivesWholeWithItsSender) {
    Endpoint receiver;
    Endpoint sender;
    ASSERT_NE(receiver.port, 0);
    ASSERT_NE(sender.port, 0);
    const std::array<std::uint8_t, 5> sent = {1, 2, 3, 250, 0};
    ASSERT_TRUE(NetSendTo(sender.socket, sent.data(), sent.size(), LOOPBACK, receiver.port));
    std::vector<std::uint8_t> buffer(16, 0xEE);
    Ipv4Address from;
    std::uint16_t fromPort = 0;
    ASSERT_EQ(ReceiveWithin(receiver.socket, buffer, from, fromPort), 5);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 5),
              (std::vector<std::uint8_t>{1, 2, 3, 250, 0}));
    EXPECT_EQ(Text(from), "127.0.0.1");
    EXPECT_EQ(fromPort, sender.port);
    // One send gives one datagram: the first receive took it, so a receive that does not wait
    // finds none left.
    EXPECT_EQ(NetRecvFromNow(receiver.socket, buffer.data(), buffer.size(), from, fromPort),
              NET_NOTHING_WAITING);
}

TEST_F(Datagram, AnEmptyOneHasLengthZero) {
    Endpoint receiver;
    Endpoint sender;
    std::uint8_t none = 0;
    ASSERT_TRUE(NetSendTo(sender.socket, &none, 0, LOOPBACK, receiver.port));
    std::vector<std::uint8_t> buffer(8);
    Ipv4Address from;
    std::uint16_t fromPort = 0;
    // Zero is a real datagram here, not an end as on a connection; the port check below confirms
    // that one came, since fromPort would otherwise still be 0.
    EXPECT_EQ(ReceiveWithin(receiver.socket, buffer, from, fromPort), 0);
    EXPECT_EQ(fromPort, sender.port);
}

TEST_F(Datagram, OneLongerThanTheBufferIsDroppedAndTheNextIsRead) {
    Endpoint receiver;
    Endpoint sender;
    // One byte more than the 8-byte buffer, followed by one that fills it exactly. The order of
    // sending matters, as the too long one must be gone before the next can be read.
    const std::array<std::uint8_t, 9> longer = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    const std::array<std::uint8_t, 8> fitting = {8, 8, 8, 8, 8, 8, 8, 8};
    ASSERT_TRUE(NetSendTo(sender.socket, longer.data(), longer.size(), LOOPBACK, receiver.port));
    ASSERT_TRUE(NetSendTo(sender.socket, fitting.data(), fitting.size(), LOOPBACK, receiver.port));
    std::vector<std::uint8_t> buffer(8);
    Ipv4Address from;
    std::uint16_t fromPort = 0;
    EXPECT_EQ(ReceiveWithin(receiver.socket, buffer, from, fromPort), NET_DATAGRAM_TOO_LONG);
    EXPECT_EQ(ReceiveWithin(receiver.socket, buffer, from, fromPort), 8);
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{8, 8, 8, 8, 8, 8, 8, 8}));
}

TEST_F(Datagram, APortThatIsHeldIsNotBoundAgain) {
    Endpoint first;
    ASSERT_NE(first.port, 0);
    // first is still open here, so its port is held; the failed bind shows as port 0.
    Endpoint second(first.port);
    EXPECT_EQ(second.port, 0);
}

TEST_F(Datagram, AnInvalidSocketFailsEveryCall) {
    const Socket invalid;
    std::uint8_t byte = 0;
    Ipv4Address from;
    std::uint16_t fromPort = 0;
    EXPECT_FALSE(NetBindUdp(invalid, 0));
    EXPECT_FALSE(NetEnableBroadcast(invalid));
    EXPECT_FALSE(NetSendTo(invalid, &byte, 1, LOOPBACK, 9));
    EXPECT_EQ(NetRecvFromNow(invalid, &byte, 1, from, fromPort), -1);
}

TEST_F(Datagram, AReplyToASenderThatHasGoneBreaksNothing) {
    Endpoint receiver;
    std::uint16_t gonePort = 0;
    {
        // The inner scope closes this socket, which leaves gonePort a port number that was bound a
        // moment ago and no longer is.
        Endpoint gone;
        gonePort = gone.port;
    }
    // Nobody listens there any more: the system answers "unreachable", which Winsock would report
    // at the next receive.
    std::uint8_t byte = 7;
    EXPECT_TRUE(NetSendTo(receiver.socket, &byte, 1, LOOPBACK, gonePort));
    Endpoint sender;
    ASSERT_TRUE(NetSendTo(sender.socket, &byte, 1, LOOPBACK, receiver.port));
    std::vector<std::uint8_t> buffer(8);
    Ipv4Address from;
    std::uint16_t fromPort = 0;
    // Read from the same socket that sent to gonePort, as an unreachable answer would surface
    // there; it must neither replace the datagram from sender nor come out as -1.
    EXPECT_EQ(ReceiveWithin(receiver.socket, buffer, from, fromPort), 1);
    EXPECT_EQ(fromPort, sender.port);
}

TEST_F(Datagram, TheInterfacesBroadcastAddressIsListedAndReached) {
    const char* expected = std::getenv("GAME_TEST_BROADCAST");
    if (expected == nullptr) {
        GTEST_SKIP() << "no interface of the test's own (GAME_TEST_BROADCAST is not set)";
    }
    std::array<Ipv4Address, NET_BROADCAST_MAX> listed{};
    const int count = NetBroadcastAddresses(listed.data(), static_cast<int>(listed.size()));
    ASSERT_EQ(count, 1) << "the loopback is no broadcast interface; one interface was added";
    EXPECT_EQ(Text(listed[0]), expected);
    // With room for no entries the count is 0, although an interface exists.
    EXPECT_EQ(NetBroadcastAddresses(listed.data(), 0), 0);

    Endpoint receiver;
    Endpoint sender;
    const std::uint8_t byte = 42;
    // This must precede NetEnableBroadcast below, or the refusal could not be seen. Only the
    // sending socket is enabled; the receiver gets the broadcast without it.
    EXPECT_FALSE(NetSendTo(sender.socket, &byte, 1, listed[0], receiver.port))
        << "a broadcast goes out only once it is enabled";
    ASSERT_TRUE(NetEnableBroadcast(sender.socket));
    ASSERT_TRUE(NetSendTo(sender.socket, &byte, 1, listed[0], receiver.port));
    std::vector<std::uint8_t> buffer(8);
    Ipv4Address from;
    std::uint16_t fromPort = 0;
    EXPECT_EQ(ReceiveWithin(receiver.socket, buffer, from, fromPort), 1);
    EXPECT_EQ(buffer[0], 42);
    EXPECT_EQ(fromPort, sender.port);
}

} // namespace
