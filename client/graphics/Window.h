#pragma once
// The client's one top-level window and the graphics device that draws into it.
//
// The start-up calls CreateMainWindow, then SelectRenderer (which creates the device through
// InitDirect3D); the scene set-up and the frame drawing use d3dDevice; the shutdown ends with
// ReleaseGraphics. Everything here runs on the main thread. The state below is process-wide,
// defined once in this subsystem; it lives until the process ends, and the two interfaces are
// owned here: created by InitDirect3D and released only by ReleaseGraphics. Other subsystems
// borrow d3dDevice, mainWindow and moduleInstance and never release them.

#include "platform/GraphicsDevice.h"
#include "platform/Handles.h"
#include "platform/Window.h"

#include <cstddef>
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

// The renderer of this build; the same text is the window class name and the window title.
constexpr const char* RENDERER_NAME = "dx9";

// The active renderer name: empty until SelectRenderer copies RENDERER_NAME into it.
constexpr std::size_t RENDERER_NAME_SIZE = 16;
extern char rendererName[RENDERER_NAME_SIZE];

// The graphics system and device (null until InitDirect3D makes them), and the presentation
// parameters they were made with (all zero until then).
extern GfxSystem* direct3D;
extern GfxDevice* d3dDevice;
extern GfxPresentParams presentParams;

// Registers the window class once, creates the window with a client area of width x height whose
// top-left corner is at (50, 50) of the screen, shows it and makes it active. True when the window
// exists; on false mainWindow stays null.
bool CreateMainWindow(std::int32_t width, std::int32_t height);

// The window procedure: WND_MSG_DESTROY posts the quit message (the frame loop ends on it),
// WND_MSG_PAINT only validates (every frame draws and presents), everything else, keys included,
// goes to WndDefaultProc, which destroys the window on WND_MSG_CLOSE.
WndResult MainWindowProc(WindowHandle window, std::uint32_t message, WndWParam wParam,
                         WndLParam lParam);

// Copies RENDERER_NAME into rendererName and picks the back-end by it; true when the device is
// ready. Only "dx9" exists: it creates the device with InitDirect3D.
bool SelectRenderer();

// SelectRenderer's choice for any name, compared case-insensitively with "opengl", "dx9" and
// "dx10"; an unknown name empties rendererName. SelectRenderer calls it with RENDERER_NAME.
bool SelectRendererNamed(const char* name);

// Creates direct3D and then d3dDevice for mainWindow: windowed, discarded swaps, a depth-stencil
// buffer, tried with the hardware device (hardware, mixed, then software vertex processing) and
// last with the reference device. True when d3dDevice exists. direct3D is kept on failure.
bool InitDirect3D();

// Under the "dx9" renderer releases d3dDevice and then direct3D, setting each to null; under any
// other name nothing. The textures are never released.
void ReleaseGraphics();
