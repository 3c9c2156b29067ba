#pragma once
// The game's key bindings: each press of an arrow key requests one step of the falling piece, and
// PollControls hands the requests of one poll to the rules. Once the match is decided, a press of
// Enter (either one) asks for the next match. Main thread only; the requests are members of the
// run's InputState (stepDx, stepDrop, stepRotate, playAgainRequested).

#include "client/input/InputState.h"
#include "client/match/Match.h"

// Once per frame: binds the four arrow keys' and the two Enter keys' press actions in input,
// dispatches the keys, sets playAgainRequested for a press of Enter when the own result of
// match.sharedMatch is no longer ZONE_PLAYING, and when a step was requested calls StepZone on
// match with the requests (only while the own result is ZONE_PLAYING) and marks the own record of
// match.sharedMatch changed. Call without match.matchLock held.
void PollControls(InputState& input, Match& match);

// The press actions of the left, right, up and down arrow keys.
void RequestMoveLeft(InputState& input);
void RequestMoveRight(InputState& input);
void RequestRotate(InputState& input);
void RequestDrop(InputState& input);

// The press action of Enter and of the keypad's Enter: playAgainPressed.
void RequestPlayAgain(InputState& input);
