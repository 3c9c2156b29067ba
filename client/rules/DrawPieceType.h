#pragma once
// The random choice of piece types, the only source of randomness in the rules.
//
// Every draw reseeds the standard library's generator (srand) with the calendar time in whole
// seconds plus drawCounter, which runs 0, 1, ..., 100 and then starts again at 0. Two draws in the
// same second therefore get seeds one apart. Main thread only; needs no lock.

#include <cstdint>
#include <ctime>

// Counts the draws since the last wrap; process-wide, starts at 0, written only by the draws.
extern int drawCounter;

// Returns a piece type 0..6, seeded from the current calendar time.
std::int32_t DrawPieceType();

// The draw with the calendar time given as a value: reseeds from `now`, then draws.
std::int32_t DrawPieceTypeAt(std::time_t now);

// The reseeding step of a draw on its own: wraps drawCounter to 0 once it is above 100, returns the
// seed (the low 32 bits of `now` plus drawCounter) and then counts the draw. Does not call srand.
unsigned NextDrawSeed(std::time_t now);
