#pragma once
// The clock of the start banner: the time since the program started, summed frame by frame in
// 32-bit float seconds.
//
// The counter is any steady counter with a known rate. By default it is ReadSteadyCounter,
// and lastFrameCount takes its first reading while the program starts, before main runs and so
// before the window exists. A program that keeps its own clock, and every test, hands it over with
// SetFrameCounter, which takes the first reading from it at that moment. Main thread only.

#include <cstdint>
#include <functional>

struct FrameCounter {
    std::function<std::int64_t()> read; // ticks of a steady counter
    std::int64_t frequency = 1;         // ticks per second, > 0
};

// The counter reading at the end of the last frame's clock update (at first: at program start).
extern std::int64_t lastFrameCount;

// The sum of all frame intervals in seconds; 0 at program start. Nothing else reads it.
extern float elapsedSeconds;

// True at program start; cleared once, in the first frame whose clock update brings
// elapsedSeconds to 4.0 or more, and never set again.
extern bool startBannerShown;

// Uses counter from now on and reads it into lastFrameCount.
void SetFrameCounter(FrameCounter counter);

// One frame's clock update: adds (counter - lastFrameCount) / frequency, rounded to a 32-bit
// float, to elapsedSeconds; clears startBannerShown at 4.0 seconds or more; then reads the counter
// again into lastFrameCount.
void UpdateFrameClock();
