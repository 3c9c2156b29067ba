#pragma once
// The graphics back-end and the graphics device that draws into the client's window.
//
// After CreateMainWindow the start-up calls SelectRenderer (which creates the device through
// InitDirect3D); the scene set-up and the frame drawing use the device; the shutdown ends with
// ReleaseGraphics. Everything here runs on the main thread. The graphics system and the device,
// direct3D and d3dDevice, are members of the run's DeviceState (DeviceState.h), owned here:
// created by InitDirect3D and released only by ReleaseGraphics. Other subsystems borrow d3dDevice
// and never release it.

#include "platform/GraphicsDevice.h"
#include "platform/Handles.h"

#include <cstddef>

// The renderer of this build; the same text is the window class name and the window title.
constexpr const char* RENDERER_NAME = "dx9";

// Room for the active renderer name, DeviceState::rendererName.
constexpr std::size_t RENDERER_NAME_SIZE = 16;

struct DeviceState;

// The presentation parameters InitDirect3D asks for: windowed, one back buffer of the client
// area's size in the display's format, discarded after each Present, a D24S8 depth-stencil
// buffer, no multisampling. A reset of the device asks for the same (DeviceRecovery.h).
GfxPresentParams WindowedPresentParams();

// Copies RENDERER_NAME into device.rendererName and picks the back-end by it; true when the device
// is ready. Only "dx9" exists: it creates the device for window with InitDirect3D.
bool SelectRenderer(DeviceState& device, WindowHandle window);

// SelectRenderer's choice for any name, compared case-insensitively with "opengl", "dx9" and
// "dx10"; an unknown name empties device.rendererName. SelectRenderer calls it with RENDERER_NAME.
bool SelectRendererNamed(DeviceState& device, WindowHandle window, const char* name);

// Creates device.direct3D and then device.d3dDevice for window, windowed with a depth-stencil
// buffer, on the hardware device when one can be made there and else on the reference device, with
// device.presentParams as the parameters asked for and filled in. True when device.d3dDevice
// exists; on false a device.direct3D already made is kept.
bool InitDirect3D(DeviceState& device, WindowHandle window);

// Under the "dx9" renderer (device.rendererName) releases device.d3dDevice and then
// device.direct3D, setting each to null; under any other name nothing. The textures are never
// released.
void ReleaseGraphics(DeviceState& device);
