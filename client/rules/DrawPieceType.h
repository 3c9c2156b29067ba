#pragma once
// The random choice of piece types, the only source of randomness in the rules. Each draw reseeds
// the standard library's generator (srand), so nothing else in the process may rely on its
// sequence. Main thread only; needs no lock.

#include "shared/Clock.h"

#include <cstdint>
#include <ctime>

// Counts the draws since the last wrap; process-wide, starts at 0, written only by the draws.
extern int drawCounter;

// Returns a piece type 0..6, seeded from the current calendar time.
std::int32_t DrawPieceType();

// The calendar time behind DrawPieceType: std::time by default. A program that runs the rules in
// simulated time (the bot's engine played without a server) hands over the manual clock of that
// run, whose readings then stand for calendar time (the whole seconds since the clock's epoch), so
// that the draws see the time the run stands for; nullptr restores std::time. The clock must
// outlive its use. Main thread only.
void SetDrawClock(Clock* clock);

// The draw with the calendar time given as a value: reseeds from `now`, then draws.
std::int32_t DrawPieceTypeAt(std::time_t now);

// The reseeding step of a draw on its own: wraps drawCounter to 0 once it is above 100, returns the
// seed (the low 32 bits of `now` plus drawCounter) and then counts the draw. Does not call srand.
unsigned NextDrawSeed(std::time_t now);
