#include "client/input/Controls.h"

#include "client/core/MatchRecords.h"
#include "client/input/KeyDispatch.h"
#include "client/rules/StepZone.h"
#include "platform/InputScanCodes.h"

#include <mutex>

std::int32_t stepDx = 0;
std::int32_t stepDrop = 0;
std::int32_t stepRotate = 0;
bool playAgainRequested = false;

void RequestMoveLeft() {
    stepDx = -1;
}

void RequestMoveRight() {
    stepDx = +1;
}

void RequestRotate() {
    stepRotate = 1;
}

void RequestDrop() {
    stepDrop = 1;
}

void RequestPlayAgain() {
    // Only a decided match can be followed by the next one; during play the key is not the game's.
    if (LoadOwnResult() != ZONE_PLAYING) {
        playAgainRequested = true;
    }
}

void PollControls() {
    stepDx = 0;
    stepDrop = 0;
    stepRotate = 0;
    onKeyPress[SCAN_LEFT] = RequestMoveLeft;
    onKeyPress[SCAN_RIGHT] = RequestMoveRight;
    onKeyPress[SCAN_UP] = RequestRotate;
    onKeyPress[SCAN_DOWN] = RequestDrop;
    onKeyPress[SCAN_RETURN] = RequestPlayAgain;
    onKeyPress[SCAN_NUMPADENTER] = RequestPlayAgain;
    DispatchKeys();
    if (stepDx == 0 && stepDrop == 0 && stepRotate == 0) {
        return;
    }
    if (LoadOwnResult() == ZONE_PLAYING) {
        StepZone(stepDx, stepDrop, stepRotate);
    }
    // Marked also when the match is over or the move could not be made, so that the own record
    // goes out once more.
    std::lock_guard<std::mutex> hold(matchLock);
    sharedMatch.records[0].changed = 1;
}
