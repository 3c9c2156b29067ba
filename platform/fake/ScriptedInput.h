#pragma once
// The scripted input backend: InputDevice.h for unit tests, linked through platform_fake instead of
// a real backend. A test writes the script before the code under test creates the input system,
// then compares the recorded calls.
//
// Devices: the system keyboard, the system mouse, and one game controller per entry of
// scriptedInput.controllers. Every call on the system and on a device is recorded as one line of
// text in call order, the device named "keyboard", "mouse" or "controller<i>" and the numbers in
// decimal, for example
//   "InputCreate <module> 2048", "CreateDevice keyboard", "SetCooperativeLevel keyboard <window>
//   6", "SetDataFormat mouse MOUSE2", "Acquire keyboard", "GetDeviceState keyboard 256",
//   "EnumDevices 4 1", "Unacquire mouse", "Release controller0", "Release system",
//   "SetBufferSize keyboard 64", "GetDeviceData keyboard 64".
// A CreateDevice for a guid the script does not know is "CreateDevice ?". A call that fails by
// script is recorded all the same.
//
// The fake checks no cooperative level and keeps no acquisition state: each call returns what the
// script says, INPUT_OK by default. All of it is process-wide and meant for one thread.

#include "platform/InputDevice.h"

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

// One scripted keyboard read: the result of GetDeviceState and, when it succeeds, the state.
struct ScriptedKeyboardRead {
    InputResult result = INPUT_OK;
    std::array<std::uint8_t, KEYBOARD_STATE_BYTES> keys{};
};

// One scripted keyboard GetDeviceData: its result and, when it succeeds, the changes it hands out
// (at most as many as asked for; the rest are dropped).
struct ScriptedKeyboardChanges {
    InputResult result = INPUT_OK;
    std::vector<InputDeviceData> changes;
};

struct ScriptedInputScript {
    InputResult createResult = INPUT_OK;   // InputCreate
    InputResult keyboardResult = INPUT_OK; // CreateDevice for INPUT_SYS_KEYBOARD
    InputResult mouseResult = INPUT_OK;    // CreateDevice for INPUT_SYS_MOUSE
    InputResult enumResult = INPUT_OK;     // EnumDevices; a failing one offers nothing
    // One entry per attached controller, in the order EnumDevices offers them: the result of
    // CreateDevice on its guidInstance.
    std::vector<InputResult> controllers;
    // One entry per keyboard GetDeviceState, taken from the front; with none left a read succeeds
    // with every key up.
    std::deque<ScriptedKeyboardRead> keyboardReads;
    // One entry per keyboard GetDeviceData, taken from the front; with none left a call succeeds
    // with no change.
    std::deque<ScriptedKeyboardChanges> keyboardChanges;
    // One entry per keyboard Acquire, taken from the front; with none left Acquire succeeds.
    std::deque<InputResult> keyboardAcquires;
};

extern ScriptedInputScript scriptedInput;

// Every call made since the last reset, in order.
extern std::vector<std::string> scriptedInputCalls;

// Restores the default script and clears the record. Objects still alive stay valid.
void ResetScriptedInput();

// A successful read with the given keys down (0x80) and all others up.
ScriptedKeyboardRead KeysDown(std::initializer_list<std::uint8_t> keys);

// A successful GetDeviceData that hands out these changes, oldest first.
ScriptedKeyboardChanges Changes(std::initializer_list<InputDeviceData> changes);

// The change of a key that went down, and of one that went up.
InputDeviceData WentDown(std::uint8_t key);
InputDeviceData WentUp(std::uint8_t key);

// A failed read with the given result.
ScriptedKeyboardRead FailedRead(InputResult result);

// The recorded lines that start with the given call name ("Acquire", "GetDeviceState", ...).
std::vector<std::string> ScriptedCallsNamed(const std::string& name);
