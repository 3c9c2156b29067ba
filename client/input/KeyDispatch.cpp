#include "client/input/KeyDispatch.h"

#include "client/input/InputDevices.h"

#include <algorithm>
#include <iterator>

std::uint8_t keyState[KEY_COUNT] = {};
std::uint8_t prevKeyState[KEY_COUNT] = {};

KeyAction onKeyPress[KEY_COUNT] = {};
KeyAction onKeyRelease[KEY_COUNT] = {};
KeyAction onKeyHeld[KEY_COUNT] = {};

namespace {

// Acquire calls after the first while each reports the acquisition lost: at most 11 calls in all,
// after which the poll goes on with every key up.
constexpr int MAX_REACQUIRE_RETRIES = 10;

void RunAction(KeyAction action) {
    if (action != nullptr) {
        action();
    }
}

} // namespace

int ReadKeyboard() {
    if (keyboardDevice == nullptr) {
        return 0;
    }
    if (InputSucceeded(keyboardDevice->GetDeviceState(KEYBOARD_STATE_BYTES, keyState))) {
        return 1;
    }
    InputResult result = keyboardDevice->Acquire();
    for (int retry = 0; result == INPUT_LOST && retry < MAX_REACQUIRE_RETRIES; ++retry) {
        result = keyboardDevice->Acquire();
    }
    // Not read again even when acquired: this poll sees every key up, the next one reads.
    std::fill(std::begin(keyState), std::end(keyState), std::uint8_t{0});
    return 0;
}

void DispatchKeys() {
    ReadKeyboard();
    for (int key = 0; key < KEY_COUNT; ++key) {
        bool down = keyState[key] != 0;
        bool wasDown = prevKeyState[key] != 0;
        if (down && !wasDown) {
            RunAction(onKeyPress[key]);
        }
        if (!down && wasDown) {
            RunAction(onKeyRelease[key]);
        }
        if (down) {
            RunAction(onKeyHeld[key]);
        }
    }
    std::copy(std::begin(keyState), std::end(keyState), std::begin(prevKeyState));
}
