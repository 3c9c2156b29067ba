/*
 * Puts both zones into their start state. They share one PieceDraw, whose counter moves with each
 * draw, so the order of the calls matters: zones[0] takes the first two draws, zones[1] the next
 * two.
 */
#include "client/rules/Zone.h"

#include <algorithm>
#include <iterator>

namespace {
void InitZone(Zone& zone, PieceDraw& draw) {
    std::fill(std::begin(zone.cells), std::end(zone.cells), EMPTY_CELL);
    zone.pieceType = DrawPieceType(draw);
    zone.rotation = 0;
    zone.nextType = DrawPieceType(draw);
    zone.column = START_COLUMN;
    zone.stateMarker = STATE_WAITING;
    zone.row = START_ROW;
    zone.speed = 0;
    zone.spawnDue = 0;
    const auto& grid = PieceShapes[zone.pieceType][0];
    std::copy(std::begin(grid), std::end(grid), std::begin(zone.spawnShape));
}
} // namespace

bool InitZones(Zone (&zones)[ZONE_COUNT], PieceDraw& draw) {
    InitZone(zones[0], draw);
    InitZone(zones[1], draw);
    return true;
}
