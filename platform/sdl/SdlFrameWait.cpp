// FrameWait.h on SDL2: SDL_WaitEventTimeout, which on X11 sleeps on the display connection and
// which SDL_PushEvent from another thread wakes. Every event the wait takes goes to the window
// messages, as a peek would have put it there. The wake-up is an SDL_USEREVENT, the one user event
// this program pushes; a peek that meets it drops it, as it has no message.
#include "platform/FrameWait.h"
#include "platform/sdl/SdlWindowInternal.h"

namespace {

// A key that went down, not the repeats that holding it makes.
bool IsKeyPress(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN && event.key.repeat == 0;
}

} // namespace

FrameWaitEnd WndWaitForFrameEvent(int timeoutMs) {
    const int limit = timeoutMs > 0 ? timeoutMs : 0;
    if (!SdlVideoRunning()) {
        SDL_Delay(static_cast<Uint32>(limit));
        return FrameWaitEnd::TIME_PASSED;
    }
    const Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(limit);
    // Each turn takes one event or ends the wait; events come at a human pace or less, and the
    // deadline ends the turns.
    for (;;) {
        const Uint64 now = SDL_GetTicks64();
        const int left = now >= deadline ? 0 : static_cast<int>(deadline - now);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, left) == 0) {
            if (left == 0 || SDL_GetTicks64() >= deadline) {
                return FrameWaitEnd::TIME_PASSED;
            }
            continue; // a failure of the wait, or an early return: wait for the rest
        }
        if (event.type == SDL_USEREVENT) {
            return FrameWaitEnd::WOKEN;
        }
        SdlQueueEvent(event);
        if (IsKeyPress(event)) {
            return FrameWaitEnd::KEY_DOWN;
        }
    }
}

void WndWakeFrameWait() {
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
}
