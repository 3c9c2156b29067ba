#include "client/input/KeyDispatch.h"

#include <algorithm>
#include <iterator>

namespace {

// Acquire calls after the first while each reports the acquisition lost: at most 11 calls in all,
// after which the poll goes on with every key up.
constexpr int MAX_REACQUIRE_RETRIES = 10;

// Calls of GetDeviceData in one poll: a full buffer takes one, and changes that come in meanwhile
// a second; any later ones wait for the next poll.
constexpr int MAX_CHANGE_READS = 2;

void ClearKeys(std::uint8_t* keys) {
    std::fill(keys, keys + KEY_COUNT, std::uint8_t{0});
}

// Replays the changes since the previous poll over the state that poll saw. The changes are
// taken before the state is read, and the device keeps filling its buffer in between: a change
// that puts down a key that the replay already has down was seen by the previous poll's state
// read, and is no new press.
void ReadKeyChanges(InputState& input) {
    ClearKeys(input.keyWentDown);
    bool down[KEY_COUNT];
    for (int key = 0; key < KEY_COUNT; ++key) {
        down[key] = input.prevKeyState[key] != 0;
    }
    InputDeviceData changes[KEY_CHANGE_BUFFER];
    for (int read = 0; read < MAX_CHANGE_READS; ++read) {
        std::uint32_t count = KEY_CHANGE_BUFFER;
        if (InputFailed(input.keyboardDevice->GetDeviceData(changes, &count))) {
            return;
        }
        for (std::uint32_t i = 0; i < count && i < KEY_CHANGE_BUFFER; ++i) {
            std::uint32_t key = changes[i].offset;
            if (key >= static_cast<std::uint32_t>(KEY_COUNT)) {
                continue;
            }
            bool isDown = (changes[i].data & 0x80U) != 0;
            if (isDown && !down[key]) {
                input.keyWentDown[key] = 1;
            }
            down[key] = isDown;
        }
        if (count < KEY_CHANGE_BUFFER) {
            return;
        }
    }
}

void RunAction(KeyAction action, InputState& input) {
    if (action != nullptr) {
        action(input);
    }
}

} // namespace

int ReadKeyboard(InputState& input) {
    if (input.keyboardDevice == nullptr) {
        ClearKeys(input.keyWentDown);
        return 0;
    }
    ReadKeyChanges(input);
    if (InputSucceeded(
            input.keyboardDevice->GetDeviceState(KEYBOARD_STATE_BYTES, input.keyState))) {
        return 1;
    }
    InputResult result = input.keyboardDevice->Acquire();
    for (int retry = 0; result == INPUT_LOST && retry < MAX_REACQUIRE_RETRIES; ++retry) {
        result = input.keyboardDevice->Acquire();
    }
    // Not read again even when acquired: this poll sees every key up, the next one reads.
    ClearKeys(input.keyState);
    ClearKeys(input.keyWentDown);
    return 0;
}

void DispatchKeys(InputState& input) {
    ReadKeyboard(input);
    for (int key = 0; key < KEY_COUNT; ++key) {
        bool down = input.keyState[key] != 0;
        bool wasDown = input.prevKeyState[key] != 0;
        bool pressed = (down && !wasDown) || input.keyWentDown[key] != 0;
        if (pressed) {
            RunAction(input.onKeyPress[key], input);
        }
        if (!down && (wasDown || pressed)) {
            RunAction(input.onKeyRelease[key], input);
        }
        if (down) {
            RunAction(input.onKeyHeld[key], input);
        }
    }
    std::copy(std::begin(input.keyState), std::end(input.keyState), std::begin(input.prevKeyState));
}
