#include "client/core/FrameLoop.h"

#include "client/core/FollowMatchNotes.h"
#include "client/core/MessagePump.h"
#include "client/graphics/RenderFrame.h"
#include "client/input/Controls.h"
#include "client/match/MatchRecords.h"
#include "client/match/OwnWellStep.h"
#include "client/net/NetworkThread.h"
#include "platform/FrameWait.h"

#include <algorithm>
#include <mutex>

void StartFrameLoop(FrameLoop& loop, Zone& own, Clock& clock) {
    loop.gravityElapsed = 0.0f;
    loop.gravityStart = clock.Now();
    own.stateMarker = STATE_PLAYING;
}

void RunGravity(FrameLoop& loop, Match& match, Clock& clock) {
    const float seconds = FloatSecondsBetween(loop.gravityStart, clock.Now());
    if (RunGravityTimer(match, loop.gravityElapsed, seconds) != GravityTick::NONE) {
        std::lock_guard<std::mutex> hold(match.matchLock);
        match.sharedMatch.records[0].changed = 1;
    }
    loop.gravityStart = clock.Now();
}

void ComposeOwnWell(FrameLoop& loop, const Match& match) {
    ComposeOwnWellInto(match.zones[0], loop.scratchWell);
}

bool PublishWell(const FrameLoop& loop, Match& match) {
    std::lock_guard<std::mutex> hold(match.matchLock);
    MatchInfo& sharedMatch = match.sharedMatch;
    MatchInfo& viewMatch = match.viewMatch;
    // A key's move is marked changed before its well is published (in the same frame, or with
    // the fixed pace in the next one); a network cycle in between sends the old well and clears
    // the mark. A well that differs from the one published before is therefore marked again here,
    // so that the move goes out with the next cycle instead of waiting for the next gravity tick.
    PublishOwnWellInto(loop.scratchWell, sharedMatch.records[0]);
    std::copy(std::begin(loop.scratchWell), std::end(loop.scratchWell),
              std::begin(viewMatch.records[0].cells));
    std::copy(std::begin(sharedMatch.records[1].cells), std::end(sharedMatch.records[1].cells),
              std::begin(viewMatch.records[1].cells));
    viewMatch.records[0].result = sharedMatch.records[0].result;
    return sharedMatch.records[0].changed == 1;
}

namespace {

// The fixed pace's frame after its gravity: publication before the keys, and a sleep.
void RunFixedPaceFrame(FrameLoop& loop, ClientRun& run, Clock& clock) {
    ComposeOwnWell(loop, run.match);
    PublishWell(loop, run.match);
    PollControls(run.input, run.match);
    RenderFrame(run.device, run.frameClock, run.match.viewMatch, run.words);
    clock.Sleep(FRAME_PAUSE);
}

} // namespace

bool RunFrame(FrameLoop& loop, ClientRun& run, Clock& clock) {
    if (PumpOneMessage() == PumpResult::QUIT) {
        return false;
    }
    FollowMatchNotes(loop, run, clock);
    RunGravity(loop, run.match, clock);
    if (loop.pace == ClientPace::FIXED_15) {
        RunFixedPaceFrame(loop, run, clock);
        return true;
    }
    PollControls(run.input, run.match);
    ComposeOwnWell(loop, run.match);
    if (PublishWell(loop, run.match)) {
        WakeNetworkThread(run.network);
    }
    RenderFrame(run.device, run.frameClock, run.match.viewMatch, run.words);
    WndWaitForFrameEvent(static_cast<int>(FRAME_PAUSE.count()));
    return true;
}
