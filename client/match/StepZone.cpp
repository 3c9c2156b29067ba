#include "client/match/StepZone.h"

#include "client/match/MatchRecords.h"
#include "client/rules/ComposeBoard.h"
#include "client/rules/DrawPieceType.h"
#include "client/rules/PieceFits.h"

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {
std::span<const std::int32_t, SHAPE_WORDS> ShapeOf(const Zone& zone, int rotation) {
    return PieceShapes[zone.pieceType][rotation];
}

// The new piece takes its place without a fit test, whatever lies beneath it.
void SpawnPiece(Zone& zone, PieceDraw& draw) {
    zone.spawnDue = 0;
    zone.pieceType = zone.nextType;
    zone.nextType = DrawPieceType(draw);
    zone.rotation = 0;
    zone.column = START_COLUMN;
    zone.row = SPAWN_ROW;
    const auto& grid = PieceShapes[zone.pieceType][0];
    std::copy(std::begin(grid), std::end(grid), std::begin(zone.spawnShape));
}

void MoveSideways(Zone& zone, int dx) {
    if (PieceFits(ShapeOf(zone, zone.rotation), zone.cells, zone.column + dx, zone.row)) {
        zone.column += dx;
    }
}

// The piece is stamped into the stack for good; rotation, column and row keep their values until
// the next spawn.
void LockPiece(Zone& zone) {
    std::int32_t scratch[WELL_CELLS];
    ComposeBoard(zone.cells, zone.column, zone.row, scratch, ComposeMode::LOCK,
                 ShapeOf(zone, zone.rotation), zone.pieceType);
    std::copy(std::begin(scratch), std::end(scratch), std::begin(zone.cells));
    zone.pieceType = NO_PIECE;
    zone.spawnDue = 1;
}

void DropOrLock(Zone& zone, int drop) {
    if (PieceFits(ShapeOf(zone, zone.rotation), zone.cells, zone.column, zone.row + drop)) {
        zone.row += drop;
    } else {
        LockPiece(zone);
    }
}

// Turns in place only: the piece is never shifted to make room.
void Rotate(Zone& zone, int rotate) {
    const int candidate =
        ((zone.rotation + rotate) % PIECE_ROTATIONS + PIECE_ROTATIONS) % PIECE_ROTATIONS;
    if (PieceFits(ShapeOf(zone, candidate), zone.cells, zone.column, zone.row)) {
        zone.rotation = candidate;
    }
}

// Only locked blocks count: a falling piece is never in the cells.
void TestTopOut(Match& match) {
    Zone& zone = match.zones[0];
    const auto topRow = std::begin(zone.cells) + CellIndex(0, 0);
    if (std::all_of(topRow, topRow + WELL_COLUMNS,
                    [](std::int32_t cell) { return cell == EMPTY_CELL; })) {
        return;
    }
    zone.stateMarker = STATE_TOPPED_OUT;
    std::lock_guard<std::mutex> hold(match.matchLock);
    StoreOwnResult(match.sharedMatch, ZONE_LOST);
}
} // namespace

// A due spawn comes first even when no action follows. It places nextType at column 3, row -2,
// rotation 0 without a fit test, so a spawn into blocks is seen only by the actions that follow.
// A lost result is written under matchLock: the network thread reads it there.
bool StepZone(Match& match, int dx, int drop, int rotate) {
    if (dx < -1 || dx > 1) {
        return false;
    }
    Zone& zone = match.zones[0];
    if (zone.spawnDue == 1) {
        SpawnPiece(zone, match.pieceDraw);
    }
    if (dx != 0) {
        MoveSideways(zone, dx);
    } else if (drop != 0) {
        DropOrLock(zone, drop);
    } else if (rotate != 0) {
        Rotate(zone, rotate);
    }
    TestTopOut(match);
    return true;
}
