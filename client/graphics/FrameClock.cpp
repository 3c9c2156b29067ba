// The clock of the start banner: see FrameClock.h.
#include "client/graphics/FrameClock.h"

namespace {

constexpr float START_BANNER_SECONDS = 4.0F;

// Defined before lastFrameTime, whose initial value it reads at program start.
Clock* frameClock = &RealClock();

} // namespace

Clock::TimePoint lastFrameTime = frameClock->Now();
float elapsedSeconds = 0.0F;
bool startBannerShown = true;

void SetFrameClock(Clock& clock) {
    frameClock = &clock;
    lastFrameTime = frameClock->Now();
    elapsedSeconds = 0.0F;
}

void UpdateFrameClock() {
    elapsedSeconds += FloatSecondsBetween(lastFrameTime, frameClock->Now());
    if (startBannerShown && elapsedSeconds >= START_BANNER_SECONDS) {
        startBannerShown = false;
    }
    lastFrameTime = frameClock->Now();
}
