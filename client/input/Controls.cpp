#include "client/input/Controls.h"

#include "client/input/KeyDispatch.h"
#include "client/match/MatchRecords.h"
#include "client/match/StepZone.h"
#include "platform/InputScanCodes.h"

#include <mutex>

void RequestMoveLeft(InputState& input) {
    input.stepDx = -1;
}

void RequestMoveRight(InputState& input) {
    input.stepDx = +1;
}

void RequestRotate(InputState& input) {
    input.stepRotate = 1;
}

void RequestDrop(InputState& input) {
    input.stepDrop = 1;
}

void RequestPlayAgain(InputState& input) {
    input.playAgainPressed = true;
}

void PollControls(InputState& input, Match& match) {
    input.playAgainPressed = false;
    input.stepDx = 0;
    input.stepDrop = 0;
    input.stepRotate = 0;
    input.onKeyPress[SCAN_LEFT] = RequestMoveLeft;
    input.onKeyPress[SCAN_RIGHT] = RequestMoveRight;
    input.onKeyPress[SCAN_UP] = RequestRotate;
    input.onKeyPress[SCAN_DOWN] = RequestDrop;
    input.onKeyPress[SCAN_RETURN] = RequestPlayAgain;
    input.onKeyPress[SCAN_NUMPADENTER] = RequestPlayAgain;
    DispatchKeys(input);
    // Only a decided match can be followed by the next one; during play the key is not the game's.
    if (input.playAgainPressed && LoadOwnResult(match.sharedMatch) != ZONE_PLAYING) {
        input.playAgainRequested = true;
    }
    if (input.stepDx == 0 && input.stepDrop == 0 && input.stepRotate == 0) {
        return;
    }
    if (LoadOwnResult(match.sharedMatch) == ZONE_PLAYING) {
        StepZone(match, input.stepDx, input.stepDrop, input.stepRotate);
    }
    // Marked also when the match is over or the move could not be made, so that the own record
    // goes out once more.
    std::lock_guard<std::mutex> hold(match.matchLock);
    match.sharedMatch.records[0].changed = 1;
}
