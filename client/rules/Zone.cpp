#include "client/rules/Zone.h"

#include "client/rules/DrawPieceType.h"

#include <algorithm>
#include <iterator>

Zone* zones = nullptr;

namespace {
// The two zones live in static storage, so obtaining them cannot fail.
Zone zoneStorage[2];

void InitZone(Zone& zone) {
    std::fill(std::begin(zone.cells), std::end(zone.cells), EMPTY_CELL);
    zone.pieceType = DrawPieceType();
    zone.rotation = 0;
    zone.nextType = DrawPieceType();
    zone.column = START_COLUMN;
    zone.stateMarker = STATE_WAITING;
    zone.row = START_ROW;
    zone.speed = 0;
    zone.spawnDue = 0;
    const auto& grid = PieceShapes[zone.pieceType][0];
    std::copy(std::begin(grid), std::end(grid), std::begin(zone.spawnShape));
}
} // namespace

bool InitZones() {
    zones = zoneStorage;
    InitZone(zones[0]);
    InitZone(zones[1]);
    return true;
}
