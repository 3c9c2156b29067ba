/*
 * The search turns and shifts a copy of the falling piece towards each distinct rotation and each
 * column its box can stand at, letting gravity act between moves, then drops it until it locks.
 * Each resulting stack goes to a visitor, which measures and scores it. When the next piece is
 * known, ListPlacements runs the same search again inside its visitor, on the stack just produced.
 * The board passed in is only read, so one board serves all the tries.
 */
#include "bot/MovePlanner.h"

#include "client/rules/ComposeBoard.h"
#include "client/rules/PieceFits.h"
#include "client/rules/Zone.h"

#include <algorithm>
#include <iterator>

namespace {
using Board = std::span<const std::int32_t, WELL_CELLS>;

std::span<const std::int32_t, SHAPE_WORDS> ShapeOf(const PieceState& piece) {
    return PieceShapes[piece.pieceType][piece.rotation];
}

bool Fits(Board board, const PieceState& piece) {
    return PieceFits(ShapeOf(piece), board, piece.column, piece.row);
}

// Plays the moves towards `rotation` and `column` with gravity between them; false when a move is
// refused or the piece would lock on the way.
bool Reach(Board board, PieceState& piece, int quarterTurns, int column, int movesPerGravityRow) {
    int moves = 0;
    // The counter runs across turns and sideways steps alike: with movesPerGravityRow 2, one turn
    // and one step together cost a row. A blocked fall gives false even after the last move
    // needed.
    auto gravity = [&] {
        if (++moves % movesPerGravityRow != 0) {
            return true;
        }
        PieceState lower = piece;
        ++lower.row;
        if (!Fits(board, lower)) {
            return false;
        }
        piece = lower;
        return true;
    };
    for (int turn = 0; turn < quarterTurns; ++turn) {
        PieceState turned = piece;
        turned.rotation = (piece.rotation + 1) % PIECE_ROTATIONS;
        if (!Fits(board, turned)) {
            return false;
        }
        piece = turned;
        if (!gravity()) {
            return false;
        }
    }
    while (piece.column != column) {
        PieceState moved = piece;
        moved.column += column > piece.column ? 1 : -1;
        if (!Fits(board, moved)) {
            return false;
        }
        piece = moved;
        if (!gravity()) {
            return false;
        }
    }
    return true;
}

int CountFullRows(std::span<const std::int32_t, WELL_CELLS> well) {
    int full = 0;
    for (int boardRow = 0; boardRow < WELL_ROWS; ++boardRow) {
        const auto start = well.begin() + CellIndex(boardRow, 0);
        full += std::none_of(start, start + WELL_COLUMNS,
                             [](std::int32_t cell) { return cell == EMPTY_CELL; })
                    ? 1
                    : 0;
    }
    return full;
}

// The comparison starts from the current rotation, not from rotation 0. With no turns there is
// nothing to compare, so the current rotation is kept; a grid that repeats after two turns is
// tried for turns 0 and 1 only.
bool SameGridAsEarlier(int pieceType, int fromRotation, int quarterTurns) {
    const auto& grid = PieceShapes[pieceType][(fromRotation + quarterTurns) % PIECE_ROTATIONS];
    for (int earlier = 0; earlier < quarterTurns; ++earlier) {
        const auto& other = PieceShapes[pieceType][(fromRotation + earlier) % PIECE_ROTATIONS];
        if (std::equal(std::begin(grid), std::end(grid), std::begin(other))) {
            return true;
        }
    }
    return false;
}
// Drops the piece to where it locks; the stack that the lock leaves, in `locked`, and the rows
// that the piece completed.
int Lock(Board board, PieceState piece, std::span<std::int32_t, WELL_CELLS> locked) {
    PieceState lower = piece;
    ++lower.row;
    while (Fits(board, lower)) {
        piece = lower;
        ++lower.row;
    }
    std::int32_t stamped[WELL_CELLS];
    // Full rows are counted on this DISPLAY copy, so the count does not depend on what LOCK mode
    // does with completed rows in `locked`.
    ComposeBoard(board, piece.column, piece.row, stamped, ComposeMode::DISPLAY, ShapeOf(piece),
                 piece.pieceType);
    ComposeBoard(board, piece.column, piece.row, locked, ComposeMode::LOCK, ShapeOf(piece),
                 piece.pieceType);
    return CountFullRows(stamped);
}

// Calls visit(rotation, column, locked stack, rows completed) for every reachable placement.
template <typename Visit>
void ForEachPlacement(Board board, PieceState from, int movesPerGravityRow, Visit visit) {
    // Raised to at least 1 because Reach takes a remainder by it, which zero would make undefined.
    const int perRow = std::max(1, movesPerGravityRow);
    for (int turns = 0; turns < PIECE_ROTATIONS; ++turns) {
        if (SameGridAsEarlier(from.pieceType, from.rotation, turns)) {
            continue;
        }
        for (int column = -(SHAPE_SIDE - 1); column < WELL_COLUMNS; ++column) {
            PieceState piece = from;
            // Reach tests only positions after a move, so with no turns and the column unchanged
            // it would accept a piece that already overlaps the stack; the starting position is
            // therefore tested here.
            if (!Fits(board, piece) || !Reach(board, piece, turns, column, perRow)) {
                continue;
            }
            std::int32_t locked[WELL_CELLS];
            const int rows = Lock(board, piece, locked);
            visit(piece.rotation, column, std::span<const std::int32_t, WELL_CELLS>(locked), rows);
        }
    }
}

// The best score that the next piece, spawned on `board`, can reach; rows completed before it
// count with its own. A stack on which it has no placement at all counts as topped out.
double BestNextScore(Board board, int nextType, int rowsBefore, int movesPerGravityRow) {
    WellFeatures toppedOut;
    toppedOut.toppedOut = true;
    double best = ScoreWell(toppedOut);
    ForEachPlacement(board, PieceState{nextType, 0, START_COLUMN, SPAWN_ROW}, movesPerGravityRow,
                     [&](int, int, Board locked, int rows) {
                         // Rows add up over both pieces: one before and two now are measured as
                         // three.
                         best = std::max(best, ScoreWell(MeasureWell(locked, rowsBefore + rows)));
                     });
    return best;
}
} // namespace

PlacementList ListPlacements(Board board, PieceState from, int movesPerGravityRow, int nextType) {
    PlacementList list;
    ForEachPlacement(
        board, from, movesPerGravityRow, [&](int rotation, int column, Board locked, int rows) {
            // There is at most one visit for each pair of turn count and column, 4 * 13 = 52, so
            // the index stays below MAX_PLACEMENTS.
            Placement& placement = list.items[static_cast<std::size_t>(list.count++)];
            placement.rotation = rotation;
            placement.column = column;
            placement.features = MeasureWell(locked, rows);
            placement.score = ScoreWell(placement.features);
            // A topped-out stack keeps its own score, with no search for the next piece. Otherwise
            // only the score is replaced; the features stay those of the stack this piece leaves.
            if (nextType != NO_PIECE && !placement.features.toppedOut) {
                placement.score = BestNextScore(locked, nextType, rows, movesPerGravityRow);
            }
        });
    return list;
}

int BestPlacement(const PlacementList& list) {
    // An empty list also gives 0, although no placement is listed there.
    int best = 0;
    for (int index = 1; index < list.count; ++index) {
        if (list.items[static_cast<std::size_t>(index)].score >
            list.items[static_cast<std::size_t>(best)].score) {
            best = index;
        }
    }
    return best;
}
