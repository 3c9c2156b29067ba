// The main window against the recording window fake: its class, its creation, and its procedure
// on the messages of a window's life.
#include "client/graphics/MainWindow.h"
#include "platform/fake/FakeWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeWindowReset();
        window = WindowState{};
    }

    WindowState window;
};

// The fake's frame is 3 pixels wide with a 20-pixel caption, so the outer rectangle of the
// client area (50, 50)-(850, 650) is (47, 27)-(853, 653).
TEST_F(MainWindow, IsCreatedWithItsClassAtItsPlaceAndShownActive) {
    ASSERT_TRUE(CreateMainWindow(window, 800, 600));
    std::vector<std::string> expected = {
        "WndGetModuleHandle()",
        "WndLoadSystemCursor(32512)",
        "WndGetStockBrush(4)",
        std::string("WndRegisterClass(style=0x23, procedure=set, extra=0/0, instance=0x400000, ") +
            "cursor=32512, background=0x104, className=dx9)",
        "WndAdjustRect(50, 50, 850, 650, style=0x880000)",
        std::string("WndCreate(exStyle=0x40000, className=dx9, title=dx9, style=0x880000, ") +
            "47, 27, 806, 626, instance=0x400000)",
        "WndShow(1, 1)",
        "WndSetActive(1)",
    };
    EXPECT_EQ(FakeWindowCalls(), expected);
    ASSERT_EQ(FakeWindowClasses().size(), 1U);
    EXPECT_EQ(FakeWindowClasses()[0].procedure, &MainWindowProc);
    EXPECT_EQ(window.mainWindow.value, 1U);
    EXPECT_EQ(window.moduleInstance.value, FAKE_MODULE_HANDLE);
    EXPECT_TRUE(FakeWindowFind(window.mainWindow)->visible);
    EXPECT_EQ(FakeWindowActive().value, window.mainWindow.value);
}

TEST_F(MainWindow, SecondCreationDoesNotRegisterTheClassAgain) {
    ASSERT_TRUE(CreateMainWindow(window, 800, 600));
    FakeWindowClearCalls();
    ASSERT_TRUE(CreateMainWindow(window, 800, 600));
    for (const std::string& call : FakeWindowCalls()) {
        EXPECT_EQ(call.find("WndRegisterClass"), std::string::npos) << call;
    }
    EXPECT_EQ(FakeWindowStates().size(), 2U);
    EXPECT_EQ(window.mainWindow.value, 2U);
}

TEST_F(MainWindow, FailedRegistrationOrCreationLeavesNoWindow) {
    struct Case {
        const char* what;
        FakeWindowFailures failures;
    };
    for (const Case& c : {Case{"registration", {true, false}}, Case{"creation", {false, true}}}) {
        SetUp();
        FakeWindowFailuresToReport() = c.failures;
        EXPECT_FALSE(CreateMainWindow(window, 800, 600)) << c.what;
        EXPECT_TRUE(window.mainWindow.IsNull()) << c.what;
        EXPECT_TRUE(window.moduleInstance.IsNull()) << c.what;
    }
    // A registration that failed is tried again by the next creation.
    SetUp();
    FakeWindowFailuresToReport().registerClass = true;
    EXPECT_FALSE(CreateMainWindow(window, 800, 600));
    FakeWindowFailuresToReport().registerClass = false;
    EXPECT_TRUE(CreateMainWindow(window, 800, 600));
}

TEST_F(MainWindow, ProcedureHandlesDestroyAndPaintAndLeavesTheRestToTheDefault) {
    ASSERT_TRUE(CreateMainWindow(window, 800, 600));
    struct Case {
        std::uint32_t message;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {WND_MSG_DESTROY, {"WndPostQuitMessage(0)"}},
        {WND_MSG_PAINT, {"WndBeginPaint(1)", "WndEndPaint(1, paired)"}},
        {WND_MSG_KEYDOWN, {"WndDefaultProc(1, 0x100, 37, 7)"}},
        {WND_MSG_KEYUP, {"WndDefaultProc(1, 0x101, 37, 7)"}},
    };
    for (const Case& c : cases) {
        FakeWindowClearCalls();
        EXPECT_EQ(MainWindowProc(window.mainWindow, c.message, 37, 7), 0);
        EXPECT_EQ(FakeWindowCalls(), c.calls) << "message 0x" << std::hex << c.message;
    }
}

// The user closes the window: the procedure posts the quit message with code 0 and leaves the
// window as it is (the default procedure would destroy it before the shutdown has begun); the next
// peek takes that message.
TEST_F(MainWindow, ClosingEndsInTheQuitMessage) {
    ASSERT_TRUE(CreateMainWindow(window, 800, 600));
    FakeWindowClearCalls();

    EXPECT_EQ(MainWindowProc(window.mainWindow, WND_MSG_CLOSE, 3, 4), 0);
    EXPECT_EQ(FakeWindowCalls(), (std::vector<std::string>{"WndPostQuitMessage(0)"}));
    EXPECT_FALSE(FakeWindowFind(window.mainWindow)->destroyed);

    WndMessage message;
    ASSERT_TRUE(WndPeekMessage(&message, WindowHandle{}, 0, 0, WND_PEEK_REMOVE));
    EXPECT_EQ(message.message, WND_MSG_QUIT);
    EXPECT_EQ(message.wParam, 0U);
}

} // namespace
