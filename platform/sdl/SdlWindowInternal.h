#pragma once
// What the SDL graphics device needs to know of the SDL window backend. Inside platform/sdl only.
//
// On this backend a WindowHandle's value is the SDL window id (SDL_GetWindowID), so any part of the
// backend can find the SDL window with SDL_GetWindowFromID. A window destroyed through
// WndDefaultProc is only hidden while a renderer still draws into it: its SDL window object stays
// until the renderer is gone, so that draws after the close are harmless.

#include "platform/Handles.h"

#include <SDL.h>

// Starts SDL's video subsystem once per process; false when it cannot be started, then and at
// every later call (a failed start is not tried again).
bool SdlStartVideo();

// The SDL window of a window that has not been destroyed; null otherwise.
SDL_Window* SdlLiveWindow(WindowHandle window);

// Called when a renderer of the window has been destroyed: frees the SDL window if the window
// itself was destroyed meanwhile.
void SdlWindowRendererGone(std::uint32_t windowId);

// Whether SDL's video subsystem has been started (and so its event queue runs).
bool SdlVideoRunning();

// Hands an event that a wait took off SDL's queue to the window messages, as a peek would have.
void SdlQueueEvent(const SDL_Event& event);
