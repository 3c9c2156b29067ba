#pragma once
// The input state of one run of the client: the input system and its devices (InputDevices.h), the
// key tables of the dispatch (KeyDispatch.h) and the requests of the controls (Controls.h). The run
// owns one InputState from its start to its end and hands it to every input call; a fresh one is
// all zero: no device, no key down and no action bound. Main thread only.

#include "platform/InputDevice.h"

#include <cstdint>

constexpr int KEY_COUNT = 256;

struct InputState;

// An action bound to a key, run with the state whose tables it is bound in; a null entry means no
// action.
using KeyAction = void (*)(InputState& input);

struct InputState {
    // The input system and the devices it opened: null until InitInput makes them, and again after
    // ReleaseInput. The keyboard drives the game; the mouse and the first attached game controller
    // (null when none is attached) are opened with the same settings but never read.
    InputSystem* directInput = nullptr;
    InputDevice* keyboardDevice = nullptr;
    InputDevice* mouseDevice = nullptr;
    InputDevice* controllerDevice = nullptr;

    // The keyboard state of the current poll and the copy taken at the end of the previous
    // dispatch, indexed by scan code (SCAN_*); a non-zero byte means the key is down.
    std::uint8_t keyState[KEY_COUNT] = {};
    std::uint8_t prevKeyState[KEY_COUNT] = {};
    // 1 for each key that the buffered changes put down since the previous poll, while that
    // poll's state had it up: a new press, whether the key is still down or up again by now.
    std::uint8_t keyWentDown[KEY_COUNT] = {};

    KeyAction onKeyPress[KEY_COUNT] = {};
    KeyAction onKeyRelease[KEY_COUNT] = {};
    KeyAction onKeyHeld[KEY_COUNT] = {};

    // The requests collected in the current poll: stepDx -1, 0 or +1; stepDrop and stepRotate 0
    // or 1.
    std::int32_t stepDx = 0;
    std::int32_t stepDrop = 0;
    std::int32_t stepRotate = 0;

    // Whether Enter was pressed in the current poll.
    bool playAgainPressed = false;

    // Set by a press of Enter while the own result is ZONE_WON or ZONE_LOST; never cleared by the
    // controls. During play Enter does nothing.
    bool playAgainRequested = false;
};
