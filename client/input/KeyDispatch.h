#pragma once
// Edge detection over the keyboard: the state of each poll is compared with the previous one, and
// an action is run per scan code when the key goes down, when it goes up, and on every poll while
// it is down. All of it runs on the main thread; the state is process-wide and zero at start.

#include <cstdint>

constexpr int KEY_COUNT = 256;

// An action bound to a key; a null entry means no action.
using KeyAction = void (*)();

// The keyboard state of the current poll and the copy taken at the end of the previous dispatch,
// indexed by scan code (SCAN_*); a non-zero byte means the key is down.
extern std::uint8_t keyState[KEY_COUNT];
extern std::uint8_t prevKeyState[KEY_COUNT];

extern KeyAction onKeyPress[KEY_COUNT];
extern KeyAction onKeyRelease[KEY_COUNT];
extern KeyAction onKeyHeld[KEY_COUNT];

// Reads the keyboard into keyState: 1 after a fresh reading. Without a keyboard device 0, keyState
// unchanged. When the read fails the keyboard is acquired again for the next poll, keyState is
// cleared and 0 returned: that poll sees every key up.
int ReadKeyboard();

// Reads the keyboard, then for each scan code in ascending order runs its press action if the key
// went down, its release action if it went up, and its held action if it is down; then keeps the
// state for the next poll.
void DispatchKeys();
