// The clock of the start banner: see FrameClock.h.
#include "client/graphics/FrameClock.h"

#include "client/core/ClientClock.h"

namespace {

constexpr float START_BANNER_SECONDS = 4.0F;

// Defined before lastFrameCount, whose initial value it reads at program start.
FrameCounter frameCounter{ReadSteadyCounter, STEADY_COUNTER_FREQUENCY};

} // namespace

std::int64_t lastFrameCount = frameCounter.read();
float elapsedSeconds = 0.0F;
bool startBannerShown = true;

void SetFrameCounter(FrameCounter counter) {
    frameCounter = std::move(counter);
    lastFrameCount = frameCounter.read();
    elapsedSeconds = 0.0F;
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
