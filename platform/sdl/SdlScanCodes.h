#pragma once
// SDL's key codes in the keyboard state's scan codes (internal to platform/sdl).

#include <cstdint>

// Writes the 256-byte keyboard state: 0x80 at the scan code of each key that sdlKeys (SDL's
// keyboard state, sdlKeyCount entries indexed by SDL_Scancode) has down, 0 everywhere else. SDL
// keys without a scan code are left out.
void TranslateSdlKeys(const std::uint8_t* sdlKeys, int sdlKeyCount, std::uint8_t* state);

// The scan code of one SDL key in *scan; false, *scan unchanged, for a key without one.
bool SdlKeyScanCode(int sdlKey, std::uint8_t* scan);
