#pragma once
// The game's key bindings: each press of an arrow key requests one step of the falling piece, and
// PollControls hands the requests of one poll to the rules. Once the match is decided, a press of
// Enter (either one) asks for the next match. Main thread only.

#include <cstdint>

// The requests collected in the current poll: stepDx -1, 0 or +1; stepDrop and stepRotate 0 or 1.
extern std::int32_t stepDx;
extern std::int32_t stepDrop;
extern std::int32_t stepRotate;

// Set by a press of Enter while the own result is ZONE_WON or ZONE_LOST; never cleared by the
// controls. During play Enter does nothing. False at start.
extern bool playAgainRequested;

// Once per frame: binds the four arrow keys' and the two Enter keys' press actions, dispatches the
// keys, and when anything was requested calls StepZone with the requests (only while the own result
// is ZONE_PLAYING) and marks the own record of sharedMatch changed. Call without matchLock held.
void PollControls();

// The press actions of the left, right, up and down arrow keys.
void RequestMoveLeft();
void RequestMoveRight();
void RequestRotate();
void RequestDrop();

// The press action of Enter and of the keypad's Enter.
void RequestPlayAgain();
