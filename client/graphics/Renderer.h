#pragma once
// The graphics back-end and the graphics device that draws into the client's window.
//
// After CreateMainWindow the start-up calls SelectRenderer (which creates the device through
// InitDirect3D); the scene set-up and the frame drawing use d3dDevice; the shutdown ends with
// ReleaseGraphics. Everything here runs on the main thread. The state below is process-wide,
// defined once in this subsystem; it lives until the process ends, and the two interfaces are
// owned here: created by InitDirect3D and released only by ReleaseGraphics. Other subsystems
// borrow d3dDevice and never release it.

#include "platform/GraphicsDevice.h"

#include <cstddef>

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

// The presentation parameters InitDirect3D asks for: windowed, one back buffer of the client
// area's size in the display's format, discarded after each Present, a D24S8 depth-stencil
// buffer, no multisampling. A reset of the device asks for the same (DeviceRecovery.h).
GfxPresentParams WindowedPresentParams();

// Copies RENDERER_NAME into rendererName and picks the back-end by it; true when the device is
// ready. Only "dx9" exists: it creates the device with InitDirect3D.
bool SelectRenderer();

// SelectRenderer's choice for any name, compared case-insensitively with "opengl", "dx9" and
// "dx10"; an unknown name empties rendererName. SelectRenderer calls it with RENDERER_NAME.
bool SelectRendererNamed(const char* name);

// Creates direct3D and then d3dDevice for mainWindow, windowed with a depth-stencil buffer, on the
// hardware device when one can be made there and else on the reference device. True when
// d3dDevice exists; on false a direct3D already made is kept.
bool InitDirect3D();

// Under the "dx9" renderer releases d3dDevice and then direct3D, setting each to null; under any
// other name nothing. The textures are never released.
void ReleaseGraphics();
