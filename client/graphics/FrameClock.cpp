// The clock of the start banner: see FrameClock.h.
#include "client/graphics/FrameClock.h"

#include <chrono>

namespace {

constexpr float START_BANNER_SECONDS = 4.0F;

FrameCounter SteadyCounter() {
    using Steady = std::chrono::steady_clock;
    FrameCounter counter;
    counter.read = [] {
        return static_cast<std::int64_t>(Steady::now().time_since_epoch().count());
    };
    counter.frequency = static_cast<std::int64_t>(Steady::period::den / Steady::period::num);
    return counter;
}

// Defined before lastFrameCount, whose initial value it reads at program start.
FrameCounter frameCounter = SteadyCounter();

} // namespace

std::int64_t lastFrameCount = frameCounter.read();
float elapsedSeconds = 0.0F;
bool startBannerShown = true;

void SetFrameCounter(FrameCounter counter) {
    frameCounter = std::move(counter);
    lastFrameCount = frameCounter.read();
}

void UpdateFrameClock() {
    std::int64_t now = frameCounter.read();
    auto interval = static_cast<float>(static_cast<double>(now - lastFrameCount) /
                                       static_cast<double>(frameCounter.frequency));
    elapsedSeconds += interval;
    if (startBannerShown && elapsedSeconds >= START_BANNER_SECONDS) {
        startBannerShown = false;
    }
    lastFrameCount = frameCounter.read();
}
