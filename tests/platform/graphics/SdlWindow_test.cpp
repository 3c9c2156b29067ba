// Contract test of the window interface on the SDL backend, with real windows on an X display.
#include "platform/Window.h"
#include "tests/platform/TestWindow.h"
#include "tests/support/XvfbServer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

class SdlWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureXDisplay());
        SeenMessages().clear();
    }
};

// The X window of this process that has the given title, as xdotool finds it (both conditions
// must hold: on its own, --pid or --name would find any window of this process or any window of
// that title); empty when none.
std::string FindXWindow(const std::string& title) {
    std::string found = RunCommand("xdotool search --all --pid " + std::to_string(getpid()) +
                                   " --name '^" + title + "$'");
    return found.substr(0, found.find('\n'));
}

// What xwininfo says of the X window, its error included; empty only when xwininfo cannot run.
std::string WindowInfo(const std::string& xWindow) {
    return RunCommand("xwininfo -id " + xWindow + " 2>&1 || true");
}

bool IsGoneFromTheScreen(const std::string& info) {
    return info.find("IsUnMapped") != std::string::npos ||
           info.find("No such window") != std::string::npos;
}

TEST(SdlWindowTools, XdotoolAndXwininfoAreThere) {
    EXPECT_FALSE(RunCommand("which xdotool").empty()) << "xdotool is missing";
    EXPECT_FALSE(RunCommand("which xwininfo").empty()) << "xwininfo is missing";
}

TEST(SdlWindowRect, AdjustLeavesTheClientRectangleSinceSdlPlacesTheClientArea) {
    WndRect rect{50, 50, 850, 650};
    EXPECT_TRUE(WndAdjustRect(&rect, WND_STYLE_BORDER | WND_STYLE_SYSMENU));
    EXPECT_EQ(rect.left, 50);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.right, 850);
    EXPECT_EQ(rect.bottom, 650);
}

TEST_F(SdlWindow, ClientAreaHasTheAskedPositionSizeAndTitle) {
    WindowHandle window = OpenTestWindow("dx9", 50, 50, 800, 600);
    ASSERT_FALSE(window.IsNull());
    PumpFor(200);

    SDL_Window* sdlWindow = SDL_GetWindowFromID(static_cast<Uint32>(window.value));
    ASSERT_NE(sdlWindow, nullptr);
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(sdlWindow, &x, &y);
    SDL_GetWindowSize(sdlWindow, &width, &height);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "dx9");

    std::string xWindow = FindXWindow("dx9");
    ASSERT_FALSE(xWindow.empty()) << "xdotool finds no window named dx9";
    std::string geometry = RunCommand("xdotool getwindowgeometry " + xWindow);
    EXPECT_NE(geometry.find("Position: 50,50"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 800x600"), std::string::npos) << geometry;
}

// A window whose smallest and largest sizes are the same offers the user no sizing and no
// maximising; SDL tells the window manager so for a window that is not resizable.
TEST_F(SdlWindow, CannotBeResizedOrMaximised) {
    WindowHandle window = OpenTestWindow("fixed-size", 50, 50, 800, 600);
    ASSERT_FALSE(window.IsNull());
    PumpFor(100);
    SDL_Window* sdlWindow = SDL_GetWindowFromID(static_cast<Uint32>(window.value));
    EXPECT_EQ(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_RESIZABLE, 0U);

    std::string xWindow = FindXWindow("fixed-size");
    ASSERT_FALSE(xWindow.empty());
    std::string hints = RunCommand("xprop -id " + xWindow + " WM_NORMAL_HINTS");
    EXPECT_NE(hints.find("minimum size: 800 by 600"), std::string::npos) << hints;
    EXPECT_NE(hints.find("maximum size: 800 by 600"), std::string::npos) << hints;
}

TEST_F(SdlWindow, ClassIsRegisteredOnlyOnce) {
    ASSERT_FALSE(OpenTestWindow("first", 60, 60, 100, 100).IsNull());
    WndClass again;
    again.procedure = [](WindowHandle, std::uint32_t, WndWParam, WndLParam) -> WndResult {
        return 0;
    };
    again.className = "contract-test";
    EXPECT_FALSE(WndRegisterClass(again));
}

TEST_F(SdlWindow, ShownWindowIsPaintedUntilValidated) {
    WindowHandle window = OpenTestWindow("painted", 70, 70, 200, 100);
    ASSERT_FALSE(window.IsNull());
    ASSERT_TRUE(PumpUntil([window] { return Saw(window, WND_MSG_PAINT); }, 5000));
    SeenMessages().clear();
    PumpFor(200);
    EXPECT_FALSE(Saw(window, WND_MSG_PAINT));
}

// Closing the window as a window manager does it (WM_DELETE_WINDOW) reaches the procedure as
// WND_MSG_CLOSE through the pump; the default procedure destroys the window, which sends
// WND_MSG_DESTROY, whose quit message comes out of the pump last.
TEST_F(SdlWindow, ClosingGivesCloseThenDestroyThenQuit) {
    WindowHandle window = OpenTestWindow("closing", 50, 50, 800, 600);
    ASSERT_FALSE(window.IsNull());
    std::string xWindow;
    ASSERT_TRUE(PumpUntil([&xWindow] { return !(xWindow = FindXWindow("closing")).empty(); }, 5000))
        << "xdotool finds no window of this process named closing";
    ASSERT_TRUE(PumpUntil(
        [&xWindow] { return WindowInfo(xWindow).find("IsViewable") != std::string::npos; }, 5000))
        << WindowInfo(xWindow);
    SeenMessages().clear();

    ASSERT_TRUE(RequestCloseLikeAWindowManager(window));
    ASSERT_TRUE(PumpUntil([] { return Saw(WindowHandle{}, WND_MSG_QUIT); }, 5000));

    std::vector<std::uint32_t> lifecycle;
    for (const SeenMessage& seen : SeenMessages()) {
        if (seen.message == WND_MSG_CLOSE || seen.message == WND_MSG_DESTROY) {
            EXPECT_EQ(seen.window, window.value);
        }
        if (seen.message == WND_MSG_CLOSE || seen.message == WND_MSG_DESTROY ||
            seen.message == WND_MSG_QUIT) {
            lifecycle.push_back(seen.message);
        }
    }
    EXPECT_EQ(lifecycle,
              (std::vector<std::uint32_t>{WND_MSG_CLOSE, WND_MSG_DESTROY, WND_MSG_QUIT}));
    EXPECT_EQ(SeenMessages().back().message, WND_MSG_QUIT);

    // Gone from the screen, and nothing more is dispatched to it.
    EXPECT_TRUE(PumpUntil([&xWindow] { return IsGoneFromTheScreen(WindowInfo(xWindow)); }, 5000))
        << WindowInfo(xWindow);
    SeenMessages().clear();
    PumpFor(100);
    EXPECT_TRUE(MessagesOf(window).empty());
}

// The active window has the keyboard focus, so key presses reach its procedure (which leaves
// them to the default procedure) and the input devices see it in the foreground.
TEST_F(SdlWindow, ActiveWindowReceivesTheKeys) {
    WindowHandle window = OpenTestWindow("keys", 50, 50, 300, 200);
    ASSERT_FALSE(window.IsNull());
    SDL_Window* sdlWindow = SDL_GetWindowFromID(static_cast<Uint32>(window.value));
    EXPECT_TRUE(PumpUntil([sdlWindow] { return SDL_GetKeyboardFocus() == sdlWindow; }, 5000));

    RunCommand("xdotool key Left");
    EXPECT_TRUE(PumpUntil([window] { return Saw(window, WND_MSG_KEYUP); }, 5000));
    EXPECT_TRUE(Saw(window, WND_MSG_KEYDOWN));
}

} // namespace
