#pragma once
// Edge detection over the keyboard: the state of each poll is compared with the previous one, and
// an action is run per scan code when the key goes down, when it goes up, and on every poll while
// it is down. The keyboard's buffered changes add the presses that the two states cannot show: a
// key that went down and up again between two polls (a quick tap is shorter than a frame), or
// that was let go and pressed again. All of it runs on the main thread, on the tables of the run's
// InputState (InputState.h).

#include "client/input/InputState.h"

#include <cstdint>

// The changes of keys that the keyboard keeps between two polls. A frame sees a few; a full buffer
// loses only the presses that the state read cannot see either.
constexpr std::uint32_t KEY_CHANGE_BUFFER = 64;

// Takes the buffered changes of input.keyboardDevice into keyWentDown, then reads its state into
// keyState: 1 after a fresh reading. Without a keyboard device 0, keyState unchanged and
// keyWentDown clear. A keyboard without a buffer gives no changes, and only the state counts. When
// the state read fails the keyboard is acquired again for the next poll, keyState and keyWentDown
// are cleared and 0 returned: that poll sees every key up.
int ReadKeyboard(InputState& input);

// Reads the keyboard, then for each scan code in ascending order runs its press action if the key
// went down (in the state or in the changes), its release action if it is up and was down in the
// previous poll or went down since, and its held action if it is down; then keeps the state for
// the next poll. So a key tapped between two polls runs its press and its release action in the
// next poll, and each press runs its press action once: two presses of one key between two polls
// count as one, and a held key runs it in its first poll only. A key let go and pressed again
// between two polls runs its press action again, without a release action.
void DispatchKeys(InputState& input);
