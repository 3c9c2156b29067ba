#pragma once
// A clock whose time moves only by hand: Advance moves it on, and each Sleep returns at once and
// either passes its pause on the clock (PASS_TIME, for loops that a test lets run on their own) or
// only notes it (KEEP_TIME, for a test that moves the time itself between two steps). Every pause
// is noted, in order. StepEachReading makes every reading move it on by a step after it is read,
// for code whose readings a test counts. Safe to use from several threads at once.

#include "shared/Clock.h"

#include <chrono>
#include <mutex>
#include <vector>

class ManualClock final : public Clock {
  public:
    enum class Sleeps { PASS_TIME, KEEP_TIME };

    // Starts at `start`; the default stands well away from the clock's epoch, as a real steady
    // clock does, so that a time a little before it is still a valid reading.
    explicit ManualClock(Sleeps sleeps = Sleeps::PASS_TIME,
                         TimePoint start = TimePoint{} + std::chrono::hours(1000));

    TimePoint Now() override;
    void Sleep(std::chrono::milliseconds pause) override;

    // Moves the time on by `step` (>= 0).
    void Advance(Duration step);

    // From now on each Now() returns the time and then moves it on by `step` (>= 0; 0 stops it).
    void StepEachReading(Duration step);

    // Every pause asked for so far, oldest first.
    std::vector<std::chrono::milliseconds> Pauses() const;

  private:
    mutable std::mutex lock;
    Sleeps sleeps;
    TimePoint now;
    Duration readingStep{0};
    std::vector<std::chrono::milliseconds> pauses;
};
