// Contract test of the frame wait on Win32, under wine on an X display: a key made with SendInput
// from another thread and a wake-up from another thread end a wait whose limit is many seconds, so
// that a key or a wake-up that is lost fails the case by its answer, not by a time.
#include "platform/FrameWait.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

namespace {

constexpr int LONG_WAIT_MS = 20000;

WndResult PassOn(WindowHandle window, std::uint32_t message, WndWParam wParam, WndLParam lParam) {
    return WndDefaultProc(window, message, wParam, lParam);
}

WindowHandle OpenWindow() {
    static bool registered = false;
    WndClass windowClass;
    windowClass.procedure = PassOn;
    windowClass.instance = WndGetModuleHandle();
    windowClass.className = "frame-wait-test";
    if (!registered) {
        registered = WndRegisterClass(windowClass);
    }
    constexpr std::uint32_t STYLE = WND_STYLE_BORDER | WND_STYLE_SYSMENU;
    WndRect rect{50, 50, 250, 200};
    WndAdjustRect(&rect, STYLE);
    WindowHandle window =
        WndCreate(0, windowClass.className, "frame-wait-test", STYLE, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, windowClass.instance);
    if (!window.IsNull()) {
        WndShow(window, WND_SHOW_NORMAL);
        WndSetActive(window);
    }
    return window;
}

// Takes every waiting message; whether one of them was a key going down.
bool PumpSawKeyDown() {
    bool sawKeyDown = false;
    WndMessage message;
    // Bounded: the queue holds what came so far, and nothing here makes more.
    for (int taken = 0;
         taken < 10000 && WndPeekMessage(&message, WindowHandle{}, 0, 0, WND_PEEK_REMOVE);
         ++taken) {
        sawKeyDown = sawKeyDown || message.message == WND_MSG_KEYDOWN;
        WndDispatchMessage(message);
    }
    return sawKeyDown;
}

void SendLeftKey(bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_LEFT;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

class Win32FrameWait : public ::testing::Test {
  protected:
    void SetUp() override {
        window = OpenWindow();
        ASSERT_FALSE(window.IsNull());
        PumpSawKeyDown();
    }
    void TearDown() override {
        if (!window.IsNull()) {
            WndDefaultProc(window, WND_MSG_CLOSE, 0, 0);
        }
        PumpSawKeyDown();
    }

    WindowHandle window;
};

TEST_F(Win32FrameWait, WithoutAKeyOrAWakeupTheWaitPassesItsTime) {
    EXPECT_EQ(WndWaitForFrameEvent(0), FrameWaitEnd::TIME_PASSED);
    EXPECT_EQ(WndWaitForFrameEvent(30), FrameWaitEnd::TIME_PASSED);
}

TEST_F(Win32FrameWait, AWakeupFromAnotherThreadEndsTheWait) {
    for (int round = 0; round < 10; ++round) {
        std::thread waker([] { WndWakeFrameWait(); });
        const FrameWaitEnd end = WndWaitForFrameEvent(LONG_WAIT_MS);
        waker.join();
        EXPECT_EQ(end, FrameWaitEnd::WOKEN) << "round " << round;
    }
}

TEST_F(Win32FrameWait, AKeyGoingDownEndsTheWaitAndItsMessageStaysForThePump) {
    std::thread presser([] { SendLeftKey(true); });
    const FrameWaitEnd end = WndWaitForFrameEvent(LONG_WAIT_MS);
    presser.join();
    EXPECT_EQ(end, FrameWaitEnd::KEY_DOWN);
    EXPECT_TRUE(PumpSawKeyDown());
    SendLeftKey(false);
}

} // namespace
