#pragma once
// Time as the client's loops see it: a performance counter with a known rate, and a pause. The
// program binds them to std::chrono::steady_clock and std::this_thread::sleep_for in its entry
// point; tests pass their own, so that time can be advanced by hand.

#include <chrono>
#include <cstdint>
#include <functional>

struct ClientClock {
    std::function<std::int64_t()> readCounter; // ticks of a steady clock
    std::int64_t frequency = 1;                // ticks per second, > 0
    std::function<void(std::chrono::milliseconds)> sleep;
};

// The client's one binding of std::chrono::steady_clock: its current tick count, and its ticks per
// second. Safe to call during static initialisation.
std::int64_t ReadSteadyCounter();
constexpr std::int64_t STEADY_COUNTER_FREQUENCY = static_cast<std::int64_t>(
    std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num);

// The real clock: ReadSteadyCounter at STEADY_COUNTER_FREQUENCY and a real sleep.
ClientClock MakeSteadyClock();

// Seconds between two counter readings, rounded to a 32-bit float.
float SecondsBetween(const ClientClock& clock, std::int64_t from, std::int64_t to);
