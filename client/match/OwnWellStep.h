#pragma once
// The step of the own zone (zones[0] of a match) that both the client's frame loop and the bot's
// engine take in every cycle: the gravity timer, the composition of the own well and its
// publication into the own record. None of these locks: the frame loop holds matchLock around what
// the network thread also reads (the record's changed mark and cells); the bot, one thread, needs
// no lock.

#include "client/match/Match.h"
#include "shared/Well.h"
#include "shared/ZoneInfo.h"

#include <cstdint>

enum class GravityTick {
    NONE,    // the interval has not gathered yet
    MARKED,  // the interval ran out but the piece stayed: the match is decided
    STEPPED, // the interval ran out and the piece dropped one row through StepZone
};

// Adds `seconds` to `elapsed`. Once the interval of match.zones[0]'s speed (GravityInterval) has
// gathered, drops the piece one row through StepZone, only while the own result is ZONE_PLAYING,
// and sets `elapsed` to 0: the time beyond the interval is dropped, so each step comes at the first
// cycle at which a whole interval has gathered since the previous step. The caller marks the own
// record changed on every tick but NONE.
GravityTick RunGravityTimer(Match& match, float& elapsed, float seconds);

// Composes the own zone's well with its falling piece stamped in, as the display shows it.
void ComposeOwnWellInto(const Zone& own, std::int32_t (&well)[WELL_CELLS]);

// Copies `well` into `record`'s cells, and marks the record changed when they differed.
void PublishOwnWellInto(const std::int32_t (&well)[WELL_CELLS], ZoneInfo& record);
