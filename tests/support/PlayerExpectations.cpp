#include "tests/support/PlayerExpectations.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Every program that links these helpers talks over sockets, so the socket layer is started once
// before its first test, as the programs start it first thing (WSAStartup on Windows, where no
// socket call works before it).
class SocketLayer : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(NetStartup()); }
    void TearDown() override { NetCleanup(); }
};

[[maybe_unused]] ::testing::Environment* const SOCKET_LAYER =
    ::testing::AddGlobalTestEnvironment(new SocketLayer);

} // namespace

Socket ConnectPlayer(std::uint16_t port, int timeoutMs) {
    Socket player = ConnectLoopback(port);
    EXPECT_TRUE(player.IsValid());
    ExpectSpeedByte(player, timeoutMs);
    return player;
}

void ExpectSpeedByte(Socket player, int timeoutMs) {
    std::array<std::uint8_t, 1> speed{0xAA};
    EXPECT_EQ(RecvWithin(player, speed, timeoutMs), 1u);
    EXPECT_EQ(speed[0], 0);
}

void ExpectStartWord(Socket player, int timeoutMs) {
    std::array<std::uint8_t, 4> word{0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(RecvWithin(player, word, timeoutMs), 4u);
    EXPECT_EQ(word, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
}

void ExpectRecord(Socket player, const ZoneInfo& expected, int timeoutMs) {
    std::optional<ZoneInfo> received = RecvRecordWithin(player, timeoutMs);
    ASSERT_TRUE(received.has_value());
    EXPECT_TRUE(SameRecord(*received, expected))
        << "cells[0] " << received->cells[0] << " result " << received->result;
}
