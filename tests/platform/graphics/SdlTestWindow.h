#pragma once
// Windows for the SDL backend's contract tests, made through the window interface the way the
// client makes its own, with a procedure that records every message it is given.

#include "platform/Window.h"

#include <cstdint>
#include <functional>
#include <vector>

// The messages the recording procedure was given, in order, with their windows (null for a
// WND_MSG_QUIT taken by PumpUntil). On WND_MSG_DESTROY the procedure posts the quit message, on
// WND_MSG_PAINT it validates, everything else goes to WndDefaultProc.
struct SeenMessage {
    std::uintptr_t window;
    std::uint32_t message;
};
std::vector<SeenMessage>& SeenMessages();

// Whether the window was given the message (a null window: WND_MSG_QUIT was taken).
bool Saw(WindowHandle window, std::uint32_t message);

// The messages given to the window, in order.
std::vector<std::uint32_t> MessagesOf(WindowHandle window);

// Asks the window to close the way a window manager does when the user clicks its close box: an
// X ClientMessage WM_DELETE_WINDOW. False when the message could not be sent.
bool RequestCloseLikeAWindowManager(WindowHandle window);

// A shown, active window of the test class (registered on first use) whose client area is width x
// height at (x, y); null on failure. Needs EnsureXDisplay first.
WindowHandle OpenTestWindow(const char* title, int x, int y, int width, int height);

// Peeks, translates and dispatches one message at a time until done() holds or timeoutMs have
// passed; whether done() held. A WND_MSG_QUIT taken on the way is recorded in SeenMessages.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

// Pumps for about the given time, to let the X server and SDL settle.
void PumpFor(int milliseconds);
