#pragma once
// The client's one top-level window.
//
// The start-up calls CreateMainWindow first; the graphics device (Renderer.h) is made for
// mainWindow. Everything here runs on the main thread. The state below is process-wide, defined
// once in this subsystem, and lives until the process ends. Other subsystems borrow mainWindow and
// moduleInstance and never destroy them.

#include "platform/Handles.h"
#include "platform/Window.h"

#include <cstdint>

// The client area the start-up asks for.
extern std::int32_t windowWidth;  // 800
extern std::int32_t windowHeight; // 600

// Set by a successful CreateMainWindow; null before.
extern WindowHandle mainWindow;
extern ModuleHandle moduleInstance;

// True once CreateMainWindow has registered the window class in this process; it is never
// registered twice.
extern bool windowClassRegistered;

// Registers the window class once, creates the window with a client area of width x height whose
// top-left corner is at (50, 50) of the screen, shows it and makes it active. True when the window
// exists; on false mainWindow stays null.
bool CreateMainWindow(std::int32_t width, std::int32_t height);

// The window procedure: WND_MSG_DESTROY posts the quit message (the frame loop ends on it),
// WND_MSG_PAINT only validates (every frame draws and presents), everything else, keys included,
// goes to WndDefaultProc, which destroys the window on WND_MSG_CLOSE.
WndResult MainWindowProc(WindowHandle window, std::uint32_t message, WndWParam wParam,
                         WndLParam lParam);
