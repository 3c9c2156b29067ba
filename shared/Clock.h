#pragma once
// Time as every loop of the programs sees it: the reading of a steady clock, and a pause. The
// programs hand the real clock (RealClock) to the frame loop, the network thread, the relay and the
// bot from their entry points; tests hand a ManualClock (shared/ManualClock.h), whose time moves
// only when they move it, so that limits of many seconds are tested without waiting for them.

#include <chrono>

class Clock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;

    // The current reading; never goes back. Safe to call from any thread.
    virtual TimePoint Now() = 0;

    // Blocks the calling thread for `pause`, or for as long as the clock says it passes. Whole
    // milliseconds: on Windows a sleep is counted in them, at the 1 ms timer resolution that each
    // program holds (platform/win32/Win32TimerResolution.h). Safe to call from any thread.
    virtual void Sleep(std::chrono::milliseconds pause) = 0;

  protected:
    Clock() = default;
    Clock(const Clock&) = default;
    Clock& operator=(const Clock&) = default;
};

// std::chrono::steady_clock and std::this_thread::sleep_for. Holds no state; one object serves
// every thread of the process. Safe to call during static initialisation.
Clock& RealClock();

// The seconds from `from` to `to`, rounded to a 32-bit float: the unit in which the client's
// gravity timer and start banner sum their frames.
float FloatSecondsBetween(Clock::TimePoint from, Clock::TimePoint to);
