#include "client/core/FrameLoop.h"

#include "client/core/Gravity.h"
#include "client/core/MatchRecords.h"
#include "client/core/MessagePump.h"
#include "client/graphics/RenderFrame.h"
#include "client/input/Controls.h"
#include "client/rules/ComposeBoard.h"
#include "client/rules/PieceShapes.h"
#include "client/rules/StepZone.h"
#include "client/rules/Zone.h"

#include <algorithm>
#include <mutex>

void StartFrameLoop(FrameLoop& loop, const ClientClock& clock) {
    loop.gravityElapsed = 0.0f;
    loop.gravityStart = clock.readCounter();
    zones[0].stateMarker = STATE_PLAYING;
}

void RunGravity(FrameLoop& loop, const ClientClock& clock) {
    loop.gravityElapsed += SecondsBetween(clock, loop.gravityStart, clock.readCounter());
    if (static_cast<double>(loop.gravityElapsed) >= GravityInterval(zones[0].speed)) {
        if (LoadOwnResult() == ZONE_PLAYING) {
            StepZone(0, 1, 0);
        }
        // The time beyond the interval is dropped: each step comes at the first frame at which a
        // whole interval has gathered since the previous step.
        loop.gravityElapsed = 0.0f;
        std::lock_guard<std::mutex> hold(matchLock);
        sharedMatch.records[0].changed = 1;
    }
    loop.gravityStart = clock.readCounter();
}

void ComposeOwnWell(FrameLoop& loop) {
    const Zone& own = zones[0];
    ComposeBoard(own.cells, own.column, own.row, loop.scratchWell, ComposeMode::DISPLAY,
                 PieceShapes[own.pieceType][own.rotation], own.pieceType);
}

void PublishWell(const FrameLoop& loop) {
    std::lock_guard<std::mutex> hold(matchLock);
    // A key's move is marked changed in the frame of the key, but its well is published only in
    // the next frame; a network cycle in between sends the old well and clears the mark. A well
    // that differs from the one published before is therefore marked again here, so that the move
    // goes out with the next cycle instead of waiting for the next gravity tick.
    if (!std::equal(std::begin(loop.scratchWell), std::end(loop.scratchWell),
                    std::begin(sharedMatch.records[0].cells))) {
        sharedMatch.records[0].changed = 1;
    }
    std::copy(std::begin(loop.scratchWell), std::end(loop.scratchWell),
              std::begin(sharedMatch.records[0].cells));
    std::copy(std::begin(loop.scratchWell), std::end(loop.scratchWell),
              std::begin(viewMatch.records[0].cells));
    std::copy(std::begin(sharedMatch.records[1].cells), std::end(sharedMatch.records[1].cells),
              std::begin(viewMatch.records[1].cells));
    viewMatch.records[0].result = sharedMatch.records[0].result;
}

bool RunFrame(FrameLoop& loop, ClientRun& run, const ClientClock& clock) {
    if (PumpOneMessage() == PumpResult::QUIT) {
        return false;
    }
    RunGravity(loop, clock);
    ComposeOwnWell(loop);
    PublishWell(loop);
    PollControls(run.input);
    RenderFrame(run.device);
    clock.sleep(FRAME_PAUSE);
    return true;
}
