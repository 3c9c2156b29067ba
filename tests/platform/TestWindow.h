#pragma once
// Real windows of the SDL window layer for the platform and client tests, made through the window
// interface the way the client makes its own, and waits that pump their messages. Every wait is
// bounded and gives up after its time.
//
// The windows live on the private Xvfb server of this process (EnsureXDisplay in XvfbServer.h,
// called before anything opens SDL), even when DISPLAY named another one: the tests move the
// keyboard focus and read the screen, and windows of tests running beside them would interfere.

#include "platform/Window.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int WAIT_TIMEOUT_MS = 3000;

// The messages the test windows' procedure was given, in order, with their windows (null for a
// WND_MSG_QUIT taken by the pump). On WND_MSG_DESTROY the procedure posts the quit message, on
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

// A shown, active window of the test class "contract-test" (registered on first use) whose client
// area is width x height at (x, y); null on failure.
WindowHandle OpenTestWindow(const char* title, int x, int y = 40, int width = 200,
                            int height = 150);

// Destroys the window (nothing for a null one) and works off the messages that follow.
void CloseTestWindow(WindowHandle window);

// Takes and dispatches the waiting messages, which also feeds SDL's events to the input devices,
// until none is left or a WND_MSG_QUIT was taken; the quit is recorded in SeenMessages.
void PumpMessages();

// Pumps until the condition holds or timeoutMs have passed; whether it held.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = WAIT_TIMEOUT_MS);

// Pumps for about the given time, to let the X server and SDL settle.
void PumpFor(int milliseconds);

// Makes the window the active one and waits until it has the keyboard focus.
bool FocusWindow(WindowHandle window);

// Whether SDL gives the keyboard focus to the window.
bool HasKeyboardFocus(WindowHandle window);

// Sends keys to the focused window through xdotool: "keydown Left", "keyup Left", "key a",
// "mousemove_relative 10 5", "click 4". Pumps the messages afterwards. Whether xdotool succeeded.
bool SendWithXdotool(const std::string& arguments);

// Asks the window to close the way a window manager does when the user clicks its close box: an
// X ClientMessage WM_DELETE_WINDOW. False when the message could not be sent.
bool RequestCloseLikeAWindowManager(WindowHandle window);
