/*
 * Tells a leaver's loss from a top-out by the top row of the well.
 */
#include "client/match/MatchNotes.h"

#include "shared/Well.h"

#include <algorithm>
#include <iterator>

bool TellsOpponentLeft(std::int32_t ownResultBefore, const ZoneInfo& opponentRecord) {
    if (ownResultBefore != ZONE_PLAYING || opponentRecord.result != ZONE_LOST) {
        return false;
    }
    const auto topRow = std::begin(opponentRecord.cells) + CellIndex(0, 0);
    // A single block among these cells makes the loss a top-out.
    return std::all_of(topRow, topRow + WELL_COLUMNS,
                       [](std::int32_t cell) { return cell == EMPTY_CELL; });
}
