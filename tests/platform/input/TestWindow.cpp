/*
 * Opens, focuses and closes real SDL windows for input tests and sends them keys and mouse actions
 * through xdotool. Opening, closing and sending each end in PumpMessages, so their events are
 * dispatched before the caller goes on. Focusing repeats that pump through PumpUntil until SDL
 * reports the window as focused or the time is up.
 */
#include "tests/platform/input/TestWindow.h"

#include "platform/Window.h"
#include "tests/platform/XvfbServer.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>

namespace {

constexpr const char* TEST_CLASS = "InputTestWindow";

WndResult TestWindowProcedure(WindowHandle window, std::uint32_t message, WndWParam wParam,
                              WndLParam lParam) {
    return WndDefaultProc(window, message, wParam, lParam);
}

bool RegisterTestClass() {
    // The static keeps the first result, so the class is registered once and a failure is not
    // tried again.
    static bool registered = [] {
        WndClass windowClass;
        windowClass.procedure = TestWindowProcedure;
        windowClass.instance = WndGetModuleHandle();
        windowClass.className = TEST_CLASS;
        return WndRegisterClass(windowClass);
    }();
    return registered;
}

} // namespace

// LeakSanitizer asks the program for its suppressions. libdbus, which SDL starts with its video and
// joystick subsystems, keeps one buffer to the end of the process even after SDL_Quit; nothing of
// this project allocates it. The name is the sanitizer's.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

bool StartPrivateDisplay() {
    static bool started = [] {
        // Must come before EnsureXDisplay, which would otherwise run with the inherited DISPLAY
        // still set.
        unsetenv("DISPLAY");
        return EnsureXDisplay();
    }();
    return started;
}

WindowHandle OpenTestWindow(const char* title, int x) {
    if (!RegisterTestClass()) {
        return WindowHandle{};
    }
    WindowHandle window = WndCreate(0, TEST_CLASS, title, WND_STYLE_SYSMENU | WND_STYLE_BORDER, x,
                                    40, 200, 150, WndGetModuleHandle());
    if (!window.IsNull()) {
        WndShow(window, WND_SHOW_NORMAL);
        PumpMessages();
    }
    return window;
}

void CloseTestWindow(WindowHandle window) {
    // A null handle is accepted, so a teardown may pass a window that was never opened.
    if (!window.IsNull()) {
        WndDefaultProc(window, WND_MSG_CLOSE, 0, 0);
        PumpMessages();
    }
}

void PumpMessages() {
    WndMessage message;
    while (WndPeekMessage(&message, WindowHandle{}, 0, 0, WND_PEEK_REMOVE)) {
        WndTranslateMessage(message);
        WndDispatchMessage(message);
    }
}

// The condition is tested after each pump and before the deadline, so even a timeout of 0 gives it
// one test. It may run many times, and its side effects add up.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        PumpMessages();
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool HasKeyboardFocus(WindowHandle window) {
    SDL_Window* focus = SDL_GetKeyboardFocus();
    // The handle's value is compared as an SDL window ID.
    return focus != nullptr && SDL_GetWindowID(focus) == window.value;
}

bool FocusWindow(WindowHandle window) {
    WndSetActive(window);
    return PumpUntil([window] { return HasKeyboardFocus(window); });
}

bool SendWithXdotool(const std::string& arguments) {
    // The shell splits the string, so "keydown Left" reaches xdotool as two words. A run cut off
    // after 10 seconds exits nonzero and counts as not sent.
    int status = std::system(("timeout 10 xdotool " + arguments).c_str());
    bool sent = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    PumpMessages();
    return sent;
}
