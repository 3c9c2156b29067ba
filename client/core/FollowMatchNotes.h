#pragma once
// The main thread's side of the match notes (client/match/MatchNotes.h): what the network thread
// has noted is taken over once a frame, under matchLock, and acted on outside it.
//
// A client whose start word did not come within its wait plays alone, and says so in the window
// (MatchWords::waitingForOpponent, set by the start-up). When the start word comes later, the
// opponent has come and the match really starts: the own well starts afresh as at a normal start
// (new zones with the same speed, no time gathered by the gravity timer, play begun) and the start
// banner stands again for four seconds, so that both players start from empty wells at the same
// time. A player who topped out while alone keeps the lost result (the server keeps that loss
// too) and only stops waiting. An opponent who left is shown beside the win.

#include "client/core/ClientRun.h"
#include "client/core/FrameLoop.h"
#include "shared/Clock.h"

// Once a frame, on the main thread, without matchLock held: takes run.match.notes, clearing
// lateStartCame, and on a late start restarts match.zones[0], the loop's gravity timer and the
// run's start banner on `clock`, and marks the own record changed. Sets run.words to match.
void FollowMatchNotes(FrameLoop& loop, ClientRun& run, Clock& clock);
