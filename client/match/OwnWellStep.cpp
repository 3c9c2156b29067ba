/*
 * Turns elapsed time into one-row drops, composes the stack with its falling piece, and compares
 * that well with the record to see whether there is something new to send.
 */
#include "client/match/OwnWellStep.h"

#include "client/match/Gravity.h"
#include "client/match/MatchRecords.h"
#include "client/match/StepZone.h"
#include "client/rules/ComposeBoard.h"
#include "client/rules/PieceShapes.h"

#include <algorithm>
#include <iterator>

GravityTick RunGravityTimer(Match& match, float& elapsed, float seconds) {
    elapsed += seconds;
    if (static_cast<double>(elapsed) < GravityInterval(match.zones[0].speed)) {
        return GravityTick::NONE;
    }
    // Reset before the result is read, so a decided match also gives MARKED only once per
    // interval.
    elapsed = 0.0f;
    if (LoadOwnResult(match.sharedMatch) != ZONE_PLAYING) {
        return GravityTick::MARKED;
    }
    StepZone(match, 0, 1, 0);
    return GravityTick::STEPPED;
}

void ComposeOwnWellInto(const Zone& own, std::int32_t (&well)[WELL_CELLS]) {
    ComposeBoard(own.cells, own.column, own.row, well, ComposeMode::DISPLAY,
                 PieceShapes[own.pieceType][own.rotation], own.pieceType);
}

void PublishOwnWellInto(const std::int32_t (&well)[WELL_CELLS], ZoneInfo& record) {
    // Compared before the copy, which would hide the difference; an earlier mark not yet taken
    // stays set.
    if (!std::equal(std::begin(well), std::end(well), std::begin(record.cells))) {
        record.changed = 1;
    }
    std::copy(std::begin(well), std::end(well), std::begin(record.cells));
}
