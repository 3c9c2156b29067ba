#pragma once
// How good a well is to play on, as a player judges it at a glance.

#include "shared/Well.h"

#include <cstdint>
#include <span>

struct WellFeatures {
    int rowsCompleted = 0;  // full rows that the placement removed
    int holes = 0;          // empty cells with a block somewhere above them in the same column
    int totalHeight = 0;    // sum of the ten column heights (rows from the floor to the top block)
    int unevenness = 0;     // sum of the height differences between neighbouring columns
    bool toppedOut = false; // a block stands in the top row: the zone has lost
};

// The features of `well` (a locked stack in storage order) after a lock that removed
// `rowsCompleted` full rows.
WellFeatures MeasureWell(std::span<const std::int32_t, WELL_CELLS> well, int rowsCompleted);

// Higher is better. Completed rows count for a placement; holes, height and unevenness against it;
// a well that has topped out is worse than any other.
double ScoreWell(const WellFeatures& features);
