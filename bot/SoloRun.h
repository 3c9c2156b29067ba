#pragma once
// The bot's engine on its own, without a server: how long it lasts before it tops out.
//
// Time is simulated on a manual clock, in cycles of BOT_CYCLE_MS with the speed byte the server
// sends (gravity every 0.5 s), so a run takes a fraction of the match it stands for. The piece
// draws read the same clock as calendar time (SetDrawClock), starting a day apart for each seed:
// the draws reseed from the time in whole seconds, so on the real clock a fast run would see the
// same few seeds again and again. Each run plays a match of its own.

#include <cstdint>

struct SoloRunResult {
    long piecesLocked = 0;  // pieces locked before the top-out (or before the cap)
    bool toppedOut = false; // false: the run reached the cap still playing
    double seconds = 0.0;   // simulated time played
    long decisions = 0;     // placements chosen
};

// Plays one zone from its start until it tops out or `pieceCap` pieces have locked.
SoloRunResult RunSolo(int level, std::uint32_t seed, double movesPerSecond, long pieceCap);
