#pragma once
// The client's frame loop: one window message, the gravity timer, the key controls, the
// composition of the own well, its publication into the match records, the drawing and a pause of
// at most 15 ms that a key going down or an applied opponent record ends early. A move is thus
// drawn, and offered to the network thread, in the frame that read its key. With
// ClientPace::FIXED_15 the publication comes before the key controls, so that a move is drawn in
// the next frame, and the pause is a sleep of 15 ms on the clock.
//
// Runs on the main thread only, on the match of the run. It meets the network thread only in
// match.sharedMatch: the publication and the gravity tick's changed mark hold match.matchLock; the
// own result is read without it.

#include "client/core/ClientRun.h"
#include "client/match/Match.h"
#include "client/net/ClientPace.h"
#include "shared/Clock.h"
#include "shared/Well.h"

#include <chrono>
#include <cstdint>

constexpr std::chrono::milliseconds FRAME_PAUSE{15};

struct FrameLoop {
    ClientPace pace = ClientPace::EVENTS; // set before StartFrameLoop
    float gravityElapsed = 0.0f;          // seconds gathered since the last gravity step
    Clock::TimePoint gravityStart{}; // the reading from which the next frame's time is measured
    std::int32_t scratchWell[WELL_CELLS] = {}; // the display composition of each frame
};

// Readies the loop just before the first frame: no time gathered, the clock read, and the own
// zone's stateMarker set to 0 (play has begun).
void StartFrameLoop(FrameLoop& loop, Zone& own, Clock& clock);

// One frame, with the run's match, input, device and network thread (which it rings after
// publishing a change, WakeNetworkThread). False when the frame took the quit message: the loop
// ends before this frame's gravity, composition and drawing.
bool RunFrame(FrameLoop& loop, ClientRun& run, Clock& clock);

// The gravity timer: adds the time since gravityStart, and when the interval has run out drops the
// piece (only while the own result is ZONE_PLAYING), drops the time gathered and marks the own
// record changed. Then restarts the measurement.
void RunGravity(FrameLoop& loop, Match& match, Clock& clock);

// Composes the own well with its falling piece stamped in, into scratchWell.
void ComposeOwnWell(FrameLoop& loop, const Match& match);

// Copies the composed well into match.sharedMatch and match.viewMatch, the opponent's well and the
// own result into viewMatch, all inside one critical section. A composed well that differs from the
// one published before marks the own record changed, so that the network thread sends it. True
// when the own record is marked changed once published: there is something to send.
bool PublishWell(const FrameLoop& loop, Match& match);
