/*
 * Checks how window messages are taken from the queue, singly and until it is empty. The fake
 * window layer holds a queue the tests fill and logs the calls made to it as text, so a test
 * scripts messages, pumps, and compares both the result and the log. Queue and log are shared
 * global state, which the fixture resets before and after a test so that nothing carries over.
 */
#include "client/core/MessagePump.h"

#include "platform/fake/FakeWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr WndMessage KEY_DOWN{WindowHandle{}, WND_MSG_KEYDOWN, 0x25, 0};
constexpr WndMessage KEY_UP{WindowHandle{}, WND_MSG_KEYUP, 0x25, 0};
constexpr WndMessage QUIT{WindowHandle{}, WND_MSG_QUIT, 0, 0};

class MessagePumpTest : public ::testing::Test {
  protected:
    void SetUp() override { FakeWindowReset(); }
    void TearDown() override { FakeWindowReset(); }
};

TEST_F(MessagePumpTest, OneMessageIsTranslatedAndDispatchedAndTheNextStaysQueued) {
    FakeWindowScriptMessage(KEY_DOWN);
    FakeWindowScriptMessage(KEY_UP);
    EXPECT_EQ(PumpOneMessage(), PumpResult::DISPATCHED);
    const std::vector<std::string> expected = {
        "WndPeekMessage(0, 0, 0, 1)",
        "WndTranslateMessage(0, 0x100)",
        "WndDispatchMessage(0, 0x100)",
    };
    EXPECT_EQ(FakeWindowCalls(), expected);
    EXPECT_EQ(PumpOneMessage(), PumpResult::DISPATCHED);
    EXPECT_EQ(PumpOneMessage(), PumpResult::NO_MESSAGE);
}

TEST_F(MessagePumpTest, AnEmptyQueueOnlyPeeks) {
    EXPECT_EQ(PumpOneMessage(), PumpResult::NO_MESSAGE);
    EXPECT_EQ(FakeWindowCalls(), std::vector<std::string>{"WndPeekMessage(0, 0, 0, 1)"});
    // True means that no quit message was taken, not that some message was handled.
    EXPECT_TRUE(PumpWaitingMessages());
}

TEST_F(MessagePumpTest, TheQuitMessageIsDispatchedAndReported) {
    FakeWindowScriptMessage(QUIT);
    EXPECT_EQ(PumpOneMessage(), PumpResult::QUIT);
    const std::vector<std::string> expected = {
        "WndPeekMessage(0, 0, 0, 1)",
        "WndTranslateMessage(0, 0x12)",
        "WndDispatchMessage(0, 0x12)",
    };
    EXPECT_EQ(FakeWindowCalls(), expected);
}

TEST_F(MessagePumpTest, WaitingMessagesAreAllTakenUntilTheQueueIsEmpty) {
    FakeWindowScriptMessage(KEY_DOWN);
    FakeWindowScriptMessage(KEY_UP);
    EXPECT_TRUE(PumpWaitingMessages());
    // Two messages cost three calls each; the seventh call is the peek that finds the queue empty
    // and ends the loop.
    const std::vector<std::string> expected = {
        "WndPeekMessage(0, 0, 0, 1)",    "WndTranslateMessage(0, 0x100)",
        "WndDispatchMessage(0, 0x100)",  "WndPeekMessage(0, 0, 0, 1)",
        "WndTranslateMessage(0, 0x101)", "WndDispatchMessage(0, 0x101)",
        "WndPeekMessage(0, 0, 0, 1)",
    };
    EXPECT_EQ(FakeWindowCalls(), expected);
}

TEST_F(MessagePumpTest, WaitingMessagesStopAtTheQuitMessageAndLeaveTheRestQueued) {
    FakeWindowScriptMessage(KEY_DOWN);
    FakeWindowScriptMessage(QUIT);
    FakeWindowScriptMessage(KEY_UP);
    // QUIT, the second of three, gives the false. KEY_UP behind it has to stay for the next call,
    // which its 0x101 in the log shows.
    EXPECT_FALSE(PumpWaitingMessages());
    EXPECT_EQ(PumpOneMessage(), PumpResult::DISPATCHED);
    EXPECT_EQ(FakeWindowCalls().back(), "WndDispatchMessage(0, 0x101)");
    EXPECT_EQ(PumpOneMessage(), PumpResult::NO_MESSAGE);
}

} // namespace
