#pragma once
// What the graphics device contract tests open a device with, on every backend.

#include "platform/GraphicsDevice.h"

// A windowed device as the client asks for one: one discarded back buffer of the display's format
// and a 24-bit depth, 8-bit stencil buffer.
GfxPresentParams WindowedDeviceParams();
