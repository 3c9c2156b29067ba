#include "shared/Clock.h"

#include <thread>

namespace {

class SteadyClock final : public Clock {
  public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void Sleep(std::chrono::milliseconds pause) override { std::this_thread::sleep_for(pause); }
};

} // namespace

Clock& RealClock() {
    // Built at its first use, so that static initialisers of other files may read it.
    static SteadyClock clock;
    return clock;
}

float FloatSecondsBetween(Clock::TimePoint from, Clock::TimePoint to) {
    return static_cast<float>(std::chrono::duration<double>(to - from).count());
}
