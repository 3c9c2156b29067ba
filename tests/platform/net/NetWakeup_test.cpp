// The contract of platform/NetWakeup.h on the backend that the test program links: a pipe with
// BSD sockets natively, a loopback UDP socket with Winsock 2 under wine. The sockets waited on
// beside the wake-up are a loopback connection. Every wait has a time limit; a wait that a ring
// should end has a limit of many seconds, so that a ring that is lost fails the case by its answer.

#include "platform/NetWakeup.h"
#include "platform/Socket.h"
#include "tests/support/NetTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <thread>

namespace {

constexpr int LONG_WAIT_MS = 20000;

class NetWakeupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(NetStartup());
        ASSERT_TRUE(NetOpenWakeup(wakeup));
        ASSERT_TRUE(wakeup.IsValid());
    }
    void TearDown() override {
        NetCloseWakeup(wakeup);
        NetCleanup();
    }

    // One wait on the wake-up alone: its result and whether it was rung.
    std::pair<int, bool> WaitAlone(int timeoutMs) {
        bool rung = false;
        const int ready = NetWaitOrWakeup(nullptr, 0, wakeup, timeoutMs, &rung);
        return {ready, rung};
    }

    NetWakeup wakeup;
};

TEST_F(NetWakeupTest, AWaitWithoutARingPassesItsTime) {
    EXPECT_EQ(WaitAlone(0), std::make_pair(0, false));
    EXPECT_EQ(WaitAlone(30), std::make_pair(0, false));
}

TEST_F(NetWakeupTest, RingsBeforeAWaitEndItAtOnceAndCountAsOne) {
    NetRingWakeup(wakeup);
    NetRingWakeup(wakeup);
    NetRingWakeup(wakeup);
    EXPECT_EQ(WaitAlone(LONG_WAIT_MS), std::make_pair(0, true));
    EXPECT_EQ(WaitAlone(0), std::make_pair(0, false)) << "the rings were taken by the first wait";
}

TEST_F(NetWakeupTest, ARingFromAnotherThreadEndsTheWait) {
    for (int round = 0; round < 20; ++round) {
        std::thread ringer([this] { NetRingWakeup(wakeup); });
        const std::pair<int, bool> answer = WaitAlone(LONG_WAIT_MS);
        ringer.join();
        EXPECT_EQ(answer, std::make_pair(0, true)) << "round " << round;
    }
}

TEST_F(NetWakeupTest, ASocketWithDataIsReportedBesideTheWakeup) {
    std::optional<LoopbackPair> pair = OpenLoopbackPair();
    ASSERT_TRUE(pair.has_value());
    NetWaitItem items[2];
    items[0].socket = pair->receiver;
    items[0].read = true;
    items[1].socket = pair->sender; // asks for nothing: passed over
    bool rung = true;
    EXPECT_EQ(NetWaitOrWakeup(items, 2, wakeup, 0, &rung), 0);
    EXPECT_FALSE(rung);
    EXPECT_FALSE(items[0].readable);

    const std::uint8_t byte = 7;
    ASSERT_EQ(NetSend(pair->sender, &byte, 1), 1);
    EXPECT_EQ(NetWaitOrWakeup(items, 2, wakeup, LONG_WAIT_MS, &rung), 1);
    EXPECT_FALSE(rung);
    EXPECT_TRUE(items[0].readable);
    EXPECT_FALSE(items[1].readable);

    NetRingWakeup(wakeup);
    EXPECT_EQ(NetWaitOrWakeup(items, 2, wakeup, LONG_WAIT_MS, &rung), 1);
    EXPECT_TRUE(rung) << "both at once: the socket and the ring";
    EXPECT_TRUE(items[0].readable);
    CloseLoopbackPair(*pair);
}

TEST_F(NetWakeupTest, AnInvalidWakeupOrSocketFailsTheWait) {
    NetWakeup none;
    bool rung = true;
    EXPECT_EQ(NetWaitOrWakeup(nullptr, 0, none, 0, &rung), -1);
    EXPECT_FALSE(rung);
    NetRingWakeup(none); // ignored

    NetWaitItem invalid;
    invalid.read = true;
    EXPECT_EQ(NetWaitOrWakeup(&invalid, 1, wakeup, 0, &rung), -1);
}

TEST_F(NetWakeupTest, ClosingMakesTheWakeupInvalid) {
    NetWakeup other;
    ASSERT_TRUE(NetOpenWakeup(other));
    NetCloseWakeup(other);
    EXPECT_FALSE(other.IsValid());
    NetCloseWakeup(other); // ignored
}

} // namespace
