// Contract test of the frame wait on the SDL backend, with a real window on an X display: a key
// sent through XTEST (xdotool) and a wake-up from another thread end a wait whose limit is many
// seconds, so that a key or a wake-up that is lost fails the case by its answer, not by a time.
#include "platform/FrameWait.h"
#include "platform/Window.h"
#include "tests/platform/TestWindow.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

constexpr int LONG_WAIT_MS = 20000;

class SdlFrameWait : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureXDisplay());
        SeenMessages().clear();
        window = OpenTestWindow("frame-wait", 60, 60);
        ASSERT_FALSE(window.IsNull());
        ASSERT_TRUE(FocusWindow(window));
        PumpMessages();
    }
    void TearDown() override { CloseTestWindow(window); }

    WindowHandle window;
};

TEST_F(SdlFrameWait, WithoutAKeyOrAWakeupTheWaitPassesItsTime) {
    EXPECT_EQ(WndWaitForFrameEvent(0), FrameWaitEnd::TIME_PASSED);
    EXPECT_EQ(WndWaitForFrameEvent(30), FrameWaitEnd::TIME_PASSED);
}

TEST_F(SdlFrameWait, AWakeupFromAnotherThreadEndsTheWait) {
    for (int round = 0; round < 10; ++round) {
        std::thread waker([] { WndWakeFrameWait(); });
        const FrameWaitEnd end = WndWaitForFrameEvent(LONG_WAIT_MS);
        waker.join();
        EXPECT_EQ(end, FrameWaitEnd::WOKEN) << "round " << round;
    }
}

TEST_F(SdlFrameWait, AKeyGoingDownEndsTheWaitAndItsMessageStaysForThePump) {
    std::string sent = "not run";
    std::thread presser([&sent] { sent = RunCommand("xdotool keydown Left 2>&1; echo done"); });
    const FrameWaitEnd end = WndWaitForFrameEvent(LONG_WAIT_MS);
    presser.join();
    EXPECT_EQ(end, FrameWaitEnd::KEY_DOWN) << "xdotool: " << sent;
    PumpMessages();
    EXPECT_TRUE(Saw(window, WND_MSG_KEYDOWN));
    ASSERT_TRUE(SendWithXdotool("keyup Left"));
}

} // namespace
