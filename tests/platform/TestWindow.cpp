// Test windows and their message pump: see TestWindow.h.
#include "tests/platform/TestWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>

namespace {

// Opens real windows whose procedure records each message it is given, and pumps the message queue
// so that tests can wait for what they expect. The procedure and the pump append to one shared
// list, which Saw and MessagesOf search. Input comes from outside, through xdotool or a second X
// connection, and reaches the list only once a pump dispatches it. The list keeps growing until a
// test clears it.
constexpr const char* TEST_CLASS = "contract-test";

WndResult RecordingProcedure(WindowHandle window, std::uint32_t message, WndWParam wParam,
                             WndLParam lParam) {
    // Recorded before it is handled, so that messages delivered while handling this one come after
    // it in the list.
    SeenMessages().push_back(SeenMessage{window.value, message});
    switch (message) {
    case WND_MSG_DESTROY:
        WndPostQuitMessage(0);
        return 0;
    case WND_MSG_PAINT: {
        WndPaintInfo paint;
        WndBeginPaint(window, &paint);
        WndEndPaint(window, paint);
        return 0;
    }
    default:
        return WndDefaultProc(window, message, wParam, lParam);
    }
}

bool RegisterTestClass() {
    // The initialiser runs once per process, so a failed registration is remembered too and not
    // tried again.
    static bool registered = [] {
        WndClass windowClass;
        windowClass.style = WND_CLASS_OWNDC | WND_CLASS_HREDRAW | WND_CLASS_VREDRAW;
        windowClass.procedure = RecordingProcedure;
        windowClass.instance = WndGetModuleHandle();
        windowClass.cursor = WndLoadSystemCursor(WND_CURSOR_ARROW);
        windowClass.background = WndGetStockBrush(WND_BRUSH_BLACK);
        windowClass.className = TEST_CLASS;
        return WndRegisterClass(windowClass);
    }();
    return registered;
}

// Takes one waiting message and dispatches it, or records it when it is the quit message; false
// when none was waiting or the quit was taken.
bool PumpOneMessage() {
    WndMessage message;
    if (!WndPeekMessage(&message, WindowHandle{}, 0, 0, WND_PEEK_REMOVE)) {
        return false;
    }
    if (message.message == WND_MSG_QUIT) {
        SeenMessages().push_back(SeenMessage{0, WND_MSG_QUIT});
        // Ends the loop in PumpMessages as an empty queue does; messages still waiting behind the
        // quit are left for the next call.
        return false;
    }
    WndTranslateMessage(message);
    WndDispatchMessage(message);
    return true;
}

// Sends WM_DELETE_WINDOW to the X window over a connection of its own; whether it was sent.
bool SendDeleteWindow(Window xWindow) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xWindow;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask X delivers the event to the client that created the window, here
    // SDL's own connection.
    Status sent = XSendEvent(display, xWindow, False, NoEventMask, &event);
    // XSendEvent only queues the request; closing the connection flushes it to the server.
    XCloseDisplay(display);
    return sent != 0;
}

} // namespace

// LeakSanitizer asks the program for its suppressions. libdbus, which SDL starts with its video and
// joystick subsystems, keeps one buffer to the end of the process even after SDL_Quit; nothing of
// this project allocates it. The name is the sanitizer's.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

std::vector<SeenMessage>& SeenMessages() {
    static std::vector<SeenMessage> messages;
    return messages;
}

// Searches everything since the list was last cleared, so a message from an earlier step also
// counts.
bool Saw(WindowHandle window, std::uint32_t message) {
    for (const SeenMessage& seen : SeenMessages()) {
        if (seen.window == window.value && seen.message == message) {
            return true;
        }
    }
    return false;
}

std::vector<std::uint32_t> MessagesOf(WindowHandle window) {
    std::vector<std::uint32_t> messages;
    for (const SeenMessage& seen : SeenMessages()) {
        if (seen.window == window.value) {
            messages.push_back(seen.message);
        }
    }
    return messages;
}

WindowHandle OpenTestWindow(const char* title, int x, int y, int width, int height) {
    if (!RegisterTestClass()) {
        return WindowHandle{};
    }
    std::uint32_t style = WND_STYLE_BORDER | WND_STYLE_SYSMENU;
    // The rectangle starts as the client area: 200 x 150 at (60, 60) gives {60, 60, 260, 210}.
    // WndAdjustRect turns it into the outer frame, whose size and position WndCreate is given.
    WndRect rect{x, y, x + width, y + height};
    WndAdjustRect(&rect, style);
    WindowHandle window =
        WndCreate(WND_EX_STYLE_APPWINDOW, TEST_CLASS, title, style, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, WndGetModuleHandle());
    if (!window.IsNull()) {
        WndShow(window, WND_SHOW_NORMAL);
        WndSetActive(window);
    }
    return window;
}

void CloseTestWindow(WindowHandle window) {
    if (!window.IsNull()) {
        // Goes straight to the default handling, so this WND_MSG_CLOSE does not appear in
        // SeenMessages.
        WndDefaultProc(window, WND_MSG_CLOSE, 0, 0);
        // Takes the quit posted on WND_MSG_DESTROY, which would otherwise cut short the first pump
        // of a later window.
        PumpMessages();
    }
}

void PumpMessages() {
    while (PumpOneMessage()) {
    }
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        PumpMessages();
        // Tested before the deadline, so even a timeout of 0 pumps and checks once.
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void PumpFor(int milliseconds) {
    // The condition never holds, so only the deadline ends the wait.
    PumpUntil([] { return false; }, milliseconds);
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
    int status = std::system(("timeout 10 xdotool " + arguments).c_str());
    // timeout exits with 124 when it has to stop xdotool, so an expired call counts as not sent.
    bool sent = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    PumpMessages();
    return sent;
}

bool RequestCloseLikeAWindowManager(WindowHandle window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the version filled in beforehand and fails without it.
    SDL_VERSION(&info.version);
    SDL_Window* sdlWindow = SDL_GetWindowFromID(static_cast<Uint32>(window.value));
    if (sdlWindow == nullptr || !SDL_GetWindowWMInfo(sdlWindow, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    return SendDeleteWindow(info.info.x11.window);
}
