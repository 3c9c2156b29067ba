// The clock of the start banner: see FrameClock.h.
#include "client/graphics/FrameClock.h"

namespace {

constexpr float START_BANNER_SECONDS = 4.0F;

} // namespace

void SetFrameClock(FrameClock& frame, Clock& clock) {
    // Only a pointer is kept, so the clock must outlive the frame's use of it.
    frame.clock = &clock;
    frame.lastFrameTime = clock.Now();
    frame.elapsedSeconds = 0.0F;
}

void RestartStartBanner(FrameClock& frame, Clock& clock) {
    frame.startBannerShown = true;
    SetFrameClock(frame, clock);
}

void UpdateFrameClock(FrameClock& frame) {
    frame.elapsedSeconds += FloatSecondsBetween(frame.lastFrameTime, frame.clock->Now());
    // The banner goes off once and stays off, however far the time runs on, until
    // RestartStartBanner sets it and returns elapsedSeconds to 0.
    if (frame.startBannerShown && frame.elapsedSeconds >= START_BANNER_SECONDS) {
        frame.startBannerShown = false;
    }
    frame.lastFrameTime = frame.clock->Now();
}
