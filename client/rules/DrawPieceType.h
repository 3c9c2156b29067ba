#pragma once
// The random choice of piece types, the only source of randomness in the rules. Each draw reseeds
// the standard library's generator (srand), so nothing else in the process may rely on its
// sequence. The state of the draws is a PieceDraw that the match keeps (client/match/Match.h);
// main thread only, needs no lock.

#include "shared/Clock.h"

#include <cstdint>
#include <ctime>

// The draws of one match: how many were made since the counter last wrapped, and the clock that
// stands for calendar time. A fresh one has counted nothing and reads std::time.
struct PieceDraw {
    // Starts at 0, written only by the draws: the seed is the calendar time in whole seconds
    // plus drawCounter, which runs 0, 1, ..., 100 and then starts again at 0, so two draws in the
    // same second get seeds one apart.
    int drawCounter = 0;
    // Null: std::time. See SetDrawClock.
    Clock* drawClock = nullptr;
};

// Returns a piece type 0..6, seeded from the current calendar time, and counts the draw in draw.
std::int32_t DrawPieceType(PieceDraw& draw);

// The calendar time behind DrawPieceType: std::time by default. A program that runs the rules in
// simulated time (the bot's engine played without a server) hands over the manual clock of that
// run, whose readings then stand for calendar time (the whole seconds since the clock's epoch), so
// that the draws see the time the run stands for; nullptr restores std::time. The clock must
// outlive its use in draw.
void SetDrawClock(PieceDraw& draw, Clock* clock);

// The draw with the calendar time given as a value: reseeds from `now`, then draws.
std::int32_t DrawPieceTypeAt(PieceDraw& draw, std::time_t now);

// The reseeding step of a draw on its own: wraps draw.drawCounter to 0 once it is above 100,
// returns the seed (the low 32 bits of `now` plus drawCounter) and then counts the draw. Does not
// call srand.
unsigned NextDrawSeed(PieceDraw& draw, std::time_t now);
