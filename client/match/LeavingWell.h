#pragma once
// The last well of a player who leaves an undecided match (closes the window during play). The
// server gives a leaver the loss on the last well that player sent; that well goes out as the
// locked stack alone, without the falling piece. A stack in play never has a block in the top row
// (one there has topped out), so the other client tells the leave from a top-out
// (client/match/MatchNotes.h) wherever the piece stood, also just after a spawn.

#include "client/match/Match.h"
#include "shared/Clock.h"

#include <chrono>

// How long the leave may wait for the network thread; about a dozen of its cycles.
constexpr std::chrono::milliseconds LEAVING_WELL_WAIT{200};

// On the main thread after the frame loop and before the network thread is stopped, without
// matchLock held. While the own result is ZONE_PLAYING: puts the own zone's locked cells into the
// own record of match.sharedMatch, marks it changed, and waits until the network thread has taken
// it twice (the second take comes in a later cycle than the first, whose send has then been made),
// in pauses of 1 ms on `clock`, at most `wait` and at most as many pauses as `wait` has
// milliseconds. True once the well has gone out; false when the match is decided (nothing is
// done) or the thread did not take it in time.
bool SendLeavingWell(Match& match, Clock& clock,
                     std::chrono::milliseconds wait = LEAVING_WELL_WAIT);
