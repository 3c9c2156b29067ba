/*
 * Keeps the time, the step per reading and the noted pauses behind one mutex, so that a reading
 * and its step are one action to other threads.
 */
#include "shared/ManualClock.h"

ManualClock::ManualClock(Sleeps sleepsMode, TimePoint start) : sleeps(sleepsMode), now(start) {}

Clock::TimePoint ManualClock::Now() {
    std::lock_guard<std::mutex> hold(lock);
    // With a step of 5 ms, readings from 100 ms on give 100, 105, 110.
    const TimePoint reading = now;
    now += readingStep;
    return reading;
}

void ManualClock::Sleep(std::chrono::milliseconds pause) {
    std::lock_guard<std::mutex> hold(lock);
    pauses.push_back(pause);
    if (sleeps == Sleeps::PASS_TIME) {
        now += pause;
    }
}

void ManualClock::Advance(Duration step) {
    std::lock_guard<std::mutex> hold(lock);
    now += step;
}

void ManualClock::StepEachReading(Duration step) {
    std::lock_guard<std::mutex> hold(lock);
    readingStep = step;
}

std::vector<std::chrono::milliseconds> ManualClock::Pauses() const {
    std::lock_guard<std::mutex> hold(lock);
    return pauses;
}
