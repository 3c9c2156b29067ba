// The relay's outbox on the scripted sockets: a socket that takes part of a record, a newer record
// replacing one that waits, and the stall time, which runs from the last byte the socket took.

#include "platform/fake/ScriptedNet.h"
#include "server/RecordOutbox.h"
#include "shared/Clock.h"
#include "shared/WireFormat.h"
#include "tests/support/NetTestKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using std::chrono::seconds;

// The script's state lives outside the fixture, so it is reset before connection 0 is taken and
// again after each test. Tests pass times to the outbox as offsets from `start`, so no test has to
// sleep.
class RecordOutboxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ScriptedNetReset({});
        socket = ScriptedConnection(0);
    }
    void TearDown() override { ScriptedNetReset({}); }

    static std::vector<std::uint8_t> Bytes(std::initializer_list<ZoneInfo> records) {
        return RecordBytes(records);
    }

    Socket socket;
    RecordOutbox outbox;
    const Clock::TimePoint start{};
};

TEST_F(RecordOutboxTest, ARecordGoesOutInThePiecesTheSocketTakes) {
    ScriptedSendRoom(0, 300);
    outbox.Post(MakePatternRecord(1), start);
    ASSERT_TRUE(outbox.Flush(socket, start));
    EXPECT_EQ(ScriptedSent(0).size(), 300u);
    EXPECT_TRUE(outbox.Pending());

    // A full socket is not a failure: Flush still returns true, and the unsent rest stays pending.
    ScriptedSendRoom(0, 0);
    ASSERT_TRUE(outbox.Flush(socket, start));
    EXPECT_EQ(ScriptedSent(0).size(), 300u) << "a full socket takes nothing";

    // The room counts from this call on, not in total: 300 + 512 = 812 bytes, exactly one record.
    ScriptedSendRoom(0, 512);
    ASSERT_TRUE(outbox.Flush(socket, start));
    EXPECT_EQ(ScriptedSent(0), Bytes({MakePatternRecord(1)}));
    EXPECT_FALSE(outbox.Pending());
}

TEST_F(RecordOutboxTest, ANewerRecordReplacesOneThatHasNotBegunToGoOut) {
    ScriptedSendRoom(0, 0);
    outbox.Post(MakePatternRecord(1), start);
    // This flush sends no byte, so record 1 has not begun and the next post may replace it.
    ASSERT_TRUE(outbox.Flush(socket, start));
    outbox.Post(MakePatternRecord(2), start);
    ScriptedSendRoom(0, 100000);
    ASSERT_TRUE(outbox.Flush(socket, start));
    EXPECT_EQ(ScriptedSent(0), Bytes({MakePatternRecord(2)}));
}

TEST_F(RecordOutboxTest, ARecordThatHasBegunIsFinishedAndOnlyTheNewestWaitsBehindIt) {
    // Once 100 bytes of record 1 are out, the other 712 must follow, or the receiver would read
    // the next record's bytes as the rest of this one. Record 3 can therefore replace only record
    // 2.
    ScriptedSendRoom(0, 100);
    outbox.Post(MakePatternRecord(1), start);
    ASSERT_TRUE(outbox.Flush(socket, start));
    outbox.Post(MakePatternRecord(2), start);
    outbox.Post(MakePatternRecord(3), start);
    ScriptedSendRoom(0, 100000);
    ASSERT_TRUE(outbox.Flush(socket, start));
    EXPECT_EQ(ScriptedSent(0), Bytes({MakePatternRecord(1), MakePatternRecord(3)}));
    EXPECT_FALSE(outbox.Pending());
}

TEST_F(RecordOutboxTest, TheStallTimeRunsFromTheLastByteTheSocketTook) {
    EXPECT_EQ(outbox.StalledFor(start + seconds(5)), Clock::Duration::zero()) << "nothing waits";
    ScriptedSendRoom(0, 0);
    outbox.Post(MakePatternRecord(1), start);
    ASSERT_TRUE(outbox.Flush(socket, start + seconds(1)));
    // The flush at 1 s took no bytes, so the time still runs from the post at 0 s.
    EXPECT_EQ(outbox.StalledFor(start + seconds(3)), seconds(3)) << "since the post";

    ScriptedSendRoom(0, 10);
    ASSERT_TRUE(outbox.Flush(socket, start + seconds(4)));
    EXPECT_EQ(outbox.StalledFor(start + seconds(6)), seconds(2)) << "since the ten bytes";

    ScriptedSendRoom(0, 0);
    ASSERT_TRUE(outbox.Flush(socket, start + seconds(7)));
    // Counted from the ten bytes at 4 s: 9 - 4 = 5. Had the empty flush at 7 s restarted the time,
    // this would be 2.
    EXPECT_EQ(outbox.StalledFor(start + seconds(9)), seconds(5)) << "a flush that sent nothing";

    // A record posted behind the waiting one does not restart the time either.
    outbox.Post(MakePatternRecord(2), start + seconds(9));
    // Still from 4 s: 10 - 4 = 6, not the 1 s since the newer post.
    EXPECT_EQ(outbox.StalledFor(start + seconds(10)), seconds(6));

    ScriptedSendRoom(0, 100000);
    ASSERT_TRUE(outbox.Flush(socket, start + seconds(11)));
    EXPECT_FALSE(outbox.Pending());
    EXPECT_EQ(outbox.StalledFor(start + seconds(30)), Clock::Duration::zero());
}

TEST_F(RecordOutboxTest, AFailedSendEmptiesTheOutboxForGood) {
    ScriptedSendRoom(0, 100);
    outbox.Post(MakePatternRecord(1), start);
    ASSERT_TRUE(outbox.Flush(socket, start));
    // Closing the socket with 712 bytes of record 1 unsent makes the next flush fail, and that
    // rest is dropped.
    NetClose(socket);
    EXPECT_FALSE(outbox.Flush(socket, start));
    EXPECT_FALSE(outbox.Pending());
    outbox.Post(MakePatternRecord(2), start);
    EXPECT_FALSE(outbox.Pending()) << "later posts are dropped";
    // With nothing pending, a failed outbox reports no stall, however much time passes.
    EXPECT_EQ(outbox.StalledFor(start + seconds(60)), Clock::Duration::zero());
}

} // namespace
