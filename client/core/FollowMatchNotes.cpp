/*
 * Copies the match notes under matchLock and acts on the copy once the lock is released, because
 * RestartOwnWell takes the same non-recursive mutex again to mark the own record changed.
 */
#include "client/core/FollowMatchNotes.h"

#include "client/match/MatchRecords.h"
#include "client/rules/Zone.h"

#include <mutex>

namespace {

// The own well as at a normal start: fresh zones with the speed the server gave.
void RestartOwnWell(FrameLoop& loop, ClientRun& run, Clock& clock) {
    Match& match = run.match;
    // Read before InitZones renews the zones, and put back before the loop restarts.
    const std::int32_t speed = match.zones[0].speed;
    InitZones(match.zones, match.pieceDraw);
    match.zones[0].speed = speed;
    StartFrameLoop(loop, match.zones[0], clock);
    RestartStartBanner(run.frameClock, clock);
    std::lock_guard<std::mutex> hold(match.matchLock);
    match.sharedMatch.records[0].changed = 1;
}

} // namespace

void FollowMatchNotes(FrameLoop& loop, ClientRun& run, Clock& clock) {
    MatchNotes notes;
    {
        std::lock_guard<std::mutex> hold(run.match.matchLock);
        notes = run.match.notes;
        // Cleared in the same critical section as the copy, so a late start noted afterwards waits
        // for the next frame.
        run.match.notes.lateStartCame = false;
    }
    run.words.opponentLeft = notes.opponentLeft;
    if (!notes.lateStartCame) {
        return;
    }
    run.words.waitingForOpponent = false;
    if (LoadOwnResult(run.match.sharedMatch) == ZONE_PLAYING) {
        RestartOwnWell(loop, run, clock);
    }
}
