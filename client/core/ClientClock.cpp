/*
 * Binds the client's clock to the steady clock and turns differences of its ticks into seconds.
 */
#include "client/core/ClientClock.h"

#include <thread>

std::int64_t ReadSteadyCounter() {
    return static_cast<std::int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

ClientClock MakeSteadyClock() {
    ClientClock clock;
    clock.readCounter = ReadSteadyCounter;
    clock.frequency = STEADY_COUNTER_FREQUENCY;
    clock.sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
    return clock;
}

float SecondsBetween(const ClientClock& clock, std::int64_t from, std::int64_t to) {
    // Ticks are subtracted as integers first, so large counter values lose no precision before the
    // division.
    return static_cast<float>(static_cast<double>(to - from) /
                              static_cast<double>(clock.frequency));
}
