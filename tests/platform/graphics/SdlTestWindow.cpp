// Test windows of the SDL backend's contract tests: see SdlTestWindow.h.
#include "tests/platform/graphics/SdlTestWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace {

// Drives real windows for the tests and keeps a log of what their procedure receives. Windows
// opened here share one class, whose procedure appends to the log before it acts on a message.
// Nothing reaches the log by itself: a test has to pump, which dispatches queued messages to the
// procedure, and then query the log. The log is shared by the whole process and is never emptied
// here, so a test that needs a fresh start clears it first.
constexpr const char* TEST_CLASS = "contract-test";

WndResult RecordingProcedure(WindowHandle window, std::uint32_t message, WndWParam wParam,
                             WndLParam lParam) {
    SeenMessages().push_back(SeenMessage{window.value, message});
    switch (message) {
    case WND_MSG_DESTROY:
        WndPostQuitMessage(0);
        return 0;
    // The begin and end pair is what validates the window; without it the paint message would keep
    // coming back.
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
    // Set only by a successful registration, so a failure is tried again on the next call, while a
    // success is not repeated, since a second registration of the same name is refused.
    static bool registered = false;
    if (!registered) {
        WndClass windowClass;
        windowClass.style = WND_CLASS_OWNDC | WND_CLASS_HREDRAW | WND_CLASS_VREDRAW;
        windowClass.procedure = RecordingProcedure;
        windowClass.instance = WndGetModuleHandle();
        windowClass.cursor = WndLoadSystemCursor(WND_CURSOR_ARROW);
        windowClass.background = WndGetStockBrush(WND_BRUSH_BLACK);
        windowClass.className = TEST_CLASS;
        registered = WndRegisterClass(windowClass);
    }
    return registered;
}

} // namespace

// LeakSanitizer asks the program for its suppressions. libdbus, which SDL's video subsystem starts,
// keeps one buffer until the process ends; nothing of this project allocates it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

std::vector<SeenMessage>& SeenMessages() {
    static std::vector<SeenMessage> messages;
    return messages;
}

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

bool RequestCloseLikeAWindowManager(WindowHandle window) {
    SDL_SysWMinfo info;
    // SDL fills in the info only if the caller has first stored the version it was compiled with.
    SDL_VERSION(&info.version);
    SDL_Window* sdlWindow = SDL_GetWindowFromID(static_cast<Uint32>(window.value));
    if (sdlWindow == nullptr || !SDL_GetWindowWMInfo(sdlWindow, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    // A separate connection, so the request comes through the X server as another client's would.
    // Closing it also flushes the queued event.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = info.info.x11.window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window, whatever events it selected. A nonzero status does not prove that the window
    // received it.
    Status sent = XSendEvent(display, info.info.x11.window, False, NoEventMask, &event);
    XCloseDisplay(display);
    return sent != 0;
}

WindowHandle OpenTestWindow(const char* title, int x, int y, int width, int height) {
    if (!RegisterTestClass()) {
        return WindowHandle{};
    }
    std::uint32_t style = WND_STYLE_BORDER | WND_STYLE_SYSMENU;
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

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline and before each message, so a timeout of 0 still
    // succeeds if it already holds, and later messages stay queued.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        WndMessage message;
        if (WndPeekMessage(&message, WindowHandle{}, 0, 0, WND_PEEK_REMOVE)) {
            if (message.message == WND_MSG_QUIT) {
                // A quit message belongs to no window and is not dispatched, so it is logged here.
                // Pumping goes on after it.
                SeenMessages().push_back(SeenMessage{0, WND_MSG_QUIT});
                continue;
            }
            WndTranslateMessage(message);
            WndDispatchMessage(message);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

void PumpFor(int milliseconds) {
    PumpUntil([] { return false; }, milliseconds);
}
