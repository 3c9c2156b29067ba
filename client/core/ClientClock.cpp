#include "client/core/ClientClock.h"

#include <thread>

ClientClock MakeSteadyClock() {
    using Steady = std::chrono::steady_clock;
    ClientClock clock;
    clock.readCounter = [] {
        return static_cast<std::int64_t>(Steady::now().time_since_epoch().count());
    };
    clock.frequency = static_cast<std::int64_t>(Steady::period::den / Steady::period::num);
    clock.sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
    return clock;
}

float SecondsBetween(const ClientClock& clock, std::int64_t from, std::int64_t to) {
    return static_cast<float>(static_cast<double>(to - from) /
                              static_cast<double>(clock.frequency));
}
