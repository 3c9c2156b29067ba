#pragma once
// Real windows of the SDL window layer for the input tests, and waits that pump their messages.
// Every wait is bounded and gives up after its time.
//
// The windows live on a private Xvfb server of this process, even when DISPLAY names another one:
// the tests move the keyboard focus, and windows of tests running beside them on a shared display
// would take it away.

#include "platform/Handles.h"

#include <functional>
#include <string>

constexpr int WAIT_TIMEOUT_MS = 3000;

// Starts the private display on the first call; whether it runs. Call before anything opens SDL.
bool StartPrivateDisplay();

// A shown top-level window of 200 x 150 pixels at (x, 40); null on failure.
WindowHandle OpenTestWindow(const char* title, int x);

// Destroys the window and works off the messages that follows.
void CloseTestWindow(WindowHandle window);

// Takes and dispatches every waiting message, which also feeds SDL's events to the input devices.
void PumpMessages();

// Pumps until the condition holds or timeoutMs have passed; whether it held.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = WAIT_TIMEOUT_MS);

// Makes the window the active one and waits until it has the keyboard focus.
bool FocusWindow(WindowHandle window);

bool HasKeyboardFocus(WindowHandle window);

// Sends keys to the focused window through xdotool: "keydown Left", "keyup Left", "key a",
// "mousemove_relative 10 5", "click 4". Pumps the messages afterwards. Whether xdotool succeeded.
bool SendWithXdotool(const std::string& arguments);
