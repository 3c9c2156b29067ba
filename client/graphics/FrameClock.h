#pragma once
// The clock of the start banner: the time since play began, summed frame by frame in 32-bit float
// seconds. The banner stands for the first four seconds of play, whatever the wait for the other
// player took before: the client hands its clock over with SetFrameCounter just before its first
// frame, and again once that frame is presented; the four seconds count from there.
//
// The counter is any steady counter with a known rate. Until SetFrameCounter is called it is
// ReadSteadyCounter, read into lastFrameCount while the program starts. Every test hands its own
// counter over with SetFrameCounter. Main thread only.

#include <cstdint>
#include <functional>

struct FrameCounter {
    std::function<std::int64_t()> read; // ticks of a steady counter
    std::int64_t frequency = 1;         // ticks per second, > 0
};

// The counter reading at the end of the last frame's clock update (at first: when the clock was
// handed over).
extern std::int64_t lastFrameCount;

// The sum of all frame intervals in seconds since the clock was handed over. Nothing else reads it.
extern float elapsedSeconds;

// True at program start; cleared once, in the first frame whose clock update brings
// elapsedSeconds to 4.0 or more, and never set again.
extern bool startBannerShown;

// Uses counter from now on, reads it into lastFrameCount and sets elapsedSeconds to 0: the start
// banner's four seconds count from this call. startBannerShown is left as it is, so that a banner
// once gone never comes back.
void SetFrameCounter(FrameCounter counter);

// One frame's clock update: adds (counter - lastFrameCount) / frequency, rounded to a 32-bit
// float, to elapsedSeconds; clears startBannerShown at 4.0 seconds or more; then reads the counter
// again into lastFrameCount.
void UpdateFrameClock();
