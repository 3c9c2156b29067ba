#pragma once
// The clock of the start banner: the time since play began, summed frame by frame in 32-bit float
// seconds. The banner stands for the first four seconds of play, whatever the wait for the other
// player took before: the client hands its clock over with SetFrameClock just before its first
// frame, and again once that frame is presented; the four seconds count from there.
//
// A run keeps one FrameClock (ClientRun::frameClock); until SetFrameClock is called its clock is
// RealClock, read into lastFrameTime when the FrameClock was made. Every test hands its own clock
// over with SetFrameClock; it must outlive its use. Main thread only.

#include "shared/Clock.h"

struct FrameClock {
    Clock* clock = &RealClock();

    // The reading at the end of the last frame's clock update (at first: when the clock was
    // handed over).
    Clock::TimePoint lastFrameTime = RealClock().Now();

    // The sum of all frame intervals in seconds since the clock was handed over. Nothing else
    // reads it.
    float elapsedSeconds = 0.0F;

    // True at the run's start; cleared in the first frame whose clock update brings
    // elapsedSeconds to 4.0 or more. Set again only by RestartStartBanner.
    bool startBannerShown = true;
};

// Uses `clock` from now on, reads it into lastFrameTime and sets elapsedSeconds to 0: the start
// banner's four seconds count from this call. startBannerShown is left as it is, so that a banner
// once gone comes back only through RestartStartBanner.
void SetFrameClock(FrameClock& frame, Clock& clock);

// The match starts anew (a start word that came after the player had gone on alone): the start
// banner stands again for four seconds from this call, on `clock`.
void RestartStartBanner(FrameClock& frame, Clock& clock);

// One frame's clock update: adds the seconds since lastFrameTime, rounded to a 32-bit float, to
// elapsedSeconds; clears startBannerShown at 4.0 seconds or more; then reads the clock again into
// lastFrameTime.
void UpdateFrameClock(FrameClock& frame);
