#pragma once
// The client's one top-level window.
//
// The start-up calls CreateMainWindow first; the graphics device (Renderer.h) is made for
// mainWindow. Everything here runs on the main thread. The run owns one WindowState from its start
// to its end; other subsystems are handed mainWindow and moduleInstance and never destroy them.

#include "platform/Handles.h"
#include "platform/Window.h"

#include <cstdint>

struct WindowState {
    // The client area the start-up asks for.
    std::int32_t windowWidth = 800;
    std::int32_t windowHeight = 600;

    // Set by a successful CreateMainWindow; null before.
    WindowHandle mainWindow;
    ModuleHandle moduleInstance;

    // True once CreateMainWindow has registered the window class; it is never registered twice.
    bool windowClassRegistered = false;
};

// Registers the window class once, creates the window with a client area of width x height whose
// top-left corner is at (50, 50) of the screen, shows it and makes it active, and keeps it and the
// module in state. True when the window exists; on false state.mainWindow stays as it was.
bool CreateMainWindow(WindowState& state, std::int32_t width, std::int32_t height);

// The window procedure: WND_MSG_CLOSE (the player closes the window) and WND_MSG_DESTROY (the
// window destroyed from outside) post the quit message, on which the frame loop ends; a closed
// window is never destroyed by the program, but lasts until the process ends. WND_MSG_PAINT only
// validates (every frame draws and presents); everything else, keys included, goes to
// WndDefaultProc.
WndResult MainWindowProc(WindowHandle window, std::uint32_t message, WndWParam wParam,
                         WndLParam lParam);
