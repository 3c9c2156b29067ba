/*
 * Exercises sending and receiving of records and opening messages over a loopback connection. The
 * stream tests let a second thread send encoded records in pieces and close its end, while the
 * test thread receives and checks the status as well as the record. The fixture tests drive both
 * ends from one thread, which works because their few bytes fit in the kernel's buffers.
 */
#include "shared/MessageIo.h"
#include "shared/WireFormat.h"
#include "tests/support/NetTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

std::vector<std::uint8_t> Concatenate(const ZoneInfo& first, const ZoneInfo& second) {
    std::vector<std::uint8_t> bytes;
    for (const ZoneInfo* record : {&first, &second}) {
        const ZoneInfoWire wire = EncodeZoneInfo(*record);
        bytes.insert(bytes.end(), wire.begin(), wire.end());
    }
    return bytes;
}

// Sends the bytes in pieces of `chunk` with a short pause between them, then closes the socket so
// that a receiver which wants more sees the end instead of blocking.
std::thread TrickleThenClose(Socket socket, std::vector<std::uint8_t> bytes, std::size_t chunk) {
    // The thread owns a copy of the bytes and closes the socket itself, so the caller must not
    // close it too and must join before the std::thread object is destroyed. A `chunk` of 0 would
    // never advance `at`.
    return std::thread([socket, bytes = std::move(bytes), chunk] {
        for (std::size_t at = 0; at < bytes.size(); at += chunk) {
            std::size_t size = std::min(chunk, bytes.size() - at);
            SendWhole(socket, std::span(bytes).subspan(at, size));
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        NetClose(socket);
    });
}

class MessageIoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed ASSERT here skips the test body, but googletest still runs TearDown, which then
        // gets the default-constructed pair.
        std::optional<LoopbackPair> opened = OpenLoopbackPair();
        ASSERT_TRUE(opened.has_value());
        pair = *opened;
    }
    void TearDown() override { CloseLoopbackPair(pair); }

    LoopbackPair pair;
};

} // namespace

TEST(MessageIo, RecordsArriveWholeHoweverTheStreamIsCut) {
    const ZoneInfo first = MakePatternRecord(1, ZONE_PLAYING);
    const ZoneInfo second = MakePatternRecord(2, ZONE_LOST);
    // 3 and 100 cut both records into short reads; 500 and 811 put a piece of the first and a
    // piece of the second into one send; 1624 is both records in one send.
    for (std::size_t chunk : {3u, 100u, 500u, 811u, 1624u}) {
        std::optional<LoopbackPair> opened = OpenLoopbackPair();
        ASSERT_TRUE(opened.has_value());
        std::thread sender = TrickleThenClose(opened->sender, Concatenate(first, second), chunk);
        // Only EXPECT is used from here to the join: a failing ASSERT would return and destroy a
        // joinable std::thread, which ends the process.
        ZoneInfo received = MakeEmptyZoneInfo(9, 9, 9);
        EXPECT_EQ(RecvZoneInfo(opened->receiver, received), RecvStatus::WHOLE) << chunk;
        EXPECT_TRUE(SameRecord(received, first)) << chunk;
        EXPECT_EQ(RecvZoneInfo(opened->receiver, received), RecvStatus::WHOLE) << chunk;
        EXPECT_TRUE(SameRecord(received, second)) << chunk;
        EXPECT_EQ(RecvZoneInfo(opened->receiver, received), RecvStatus::CLOSED) << chunk;
        sender.join();
        NetClose(opened->receiver);
    }
}

TEST(MessageIo, PeerClosingMidRecordGivesClosedAndLeavesTheRecord) {
    const ZoneInfoWire wire = EncodeZoneInfo(MakePatternRecord(3));
    // Cut 0 closes before any byte, and 811 is one byte short of a record. With 411 the sender
    // makes six sends of 64 bytes and one of 27.
    for (std::size_t cut : {0u, 1u, 411u, 811u}) {
        std::optional<LoopbackPair> opened = OpenLoopbackPair();
        ASSERT_TRUE(opened.has_value());
        std::vector<std::uint8_t> piece(wire.begin(), wire.begin() + static_cast<long>(cut));
        std::thread sender = TrickleThenClose(opened->sender, piece, 64);
        const ZoneInfo untouched = MakeEmptyZoneInfo(7, 7, ZONE_WON);
        ZoneInfo received = untouched;
        EXPECT_EQ(RecvZoneInfo(opened->receiver, received), RecvStatus::CLOSED) << cut;
        EXPECT_TRUE(SameRecord(received, untouched)) << cut;
        sender.join();
        NetClose(opened->receiver);
    }
}

TEST_F(MessageIoTest, ResetConnectionAndInvalidSocketGiveFailed) {
    // Closing a socket with unread bytes makes the kernel reset the connection.
    const std::uint8_t unread[8] = {};
    ASSERT_TRUE(SendWhole(pair.sender, unread));
    // The close below resets the connection only if it finds unread bytes, so wait until they have
    // arrived.
    ASSERT_FALSE(StaysSilent(pair.receiver, 2000));
    NetClose(pair.receiver);
    // Cleared so that TearDown does not close the same socket again.
    pair.receiver = Socket{};
    ZoneInfo received = MakeEmptyZoneInfo(0, 0, 0);
    EXPECT_EQ(RecvZoneInfo(pair.sender, received), RecvStatus::FAILED);

    std::int32_t word = 5;
    EXPECT_EQ(RecvStartWord(Socket{}, word), RecvStatus::FAILED);
    EXPECT_EQ(word, 5);
    EXPECT_FALSE(SendZoneInfo(Socket{}, received));
}

TEST_F(MessageIoTest, OpeningMessagesTravelAsOneAndFourBytes) {
    // -3 is 0xFD in two's complement. The word follows directly at raw[1], low byte first, so the
    // two messages make five bytes with nothing between them.
    ASSERT_TRUE(SendSpeedByte(pair.sender, -3));
    ASSERT_TRUE(SendStartWord(pair.sender, 0x01020304));
    std::uint8_t raw[5] = {};
    ASSERT_EQ(RecvWithin(pair.receiver, raw, 2000), 5u);
    EXPECT_EQ(raw[0], 0xFD);
    EXPECT_EQ(raw[1], 0x04);
    EXPECT_EQ(raw[4], 0x01);

    ASSERT_TRUE(SendSpeedByte(pair.sender, SERVER_SPEED));
    ASSERT_TRUE(SendStartWord(pair.sender, -2));
    // The start values differ from the expected 0 and -2, so both must come from the connection.
    std::int8_t speed = 1;
    std::int32_t word = 0;
    EXPECT_EQ(RecvSpeedByte(pair.receiver, speed), RecvStatus::WHOLE);
    EXPECT_EQ(RecvStartWord(pair.receiver, word), RecvStatus::WHOLE);
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(word, -2);
}

TEST_F(MessageIoTest, SendingToAClosedPeerFailsWithoutEndingTheProcess) {
    NetClose(pair.receiver);
    pair.receiver = Socket{};
    const ZoneInfo record = MakePatternRecord(4);
    // The first send may still be taken by the kernel; the reset it provokes fails a later one.
    bool failed = false;
    // Up to 50 sends with pauses of 2 ms give the reset about 100 ms to arrive. On POSIX systems a
    // send on a broken connection can raise SIGPIPE, whose default action ends the process, so
    // getting past this loop is part of the check.
    for (int attempt = 0; attempt < 50 && !failed; ++attempt) {
        failed = !SendZoneInfo(pair.sender, record);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(failed);
}
