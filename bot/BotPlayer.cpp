#include "bot/BotPlayer.h"

#include "bot/Strength.h"

namespace {
// After this many refused moves in a row for one piece the bot stops steering it and drops it.
constexpr int REFUSALS_BEFORE_GIVING_UP = 3;

// Gravity may have dropped the piece since; a refused turn or step still leaves these two.
bool SameTurnAndColumn(const PieceState& a, const PieceState& b) {
    return a.rotation == b.rotation && a.column == b.column;
}
} // namespace

PieceState CurrentPiece(const Zone& zone) {
    if (zone.pieceType == NO_PIECE) {
        return PieceState{zone.nextType, 0, START_COLUMN, SPAWN_ROW};
    }
    return PieceState{zone.pieceType, zone.rotation, zone.column, zone.row};
}

BotPlayer::BotPlayer(double slip, std::uint32_t seed) : slipChance(slip), random(seed) {}

void BotPlayer::Plan(const Zone& zone, const PieceState& piece, int movesPerGravityRow) {
    PlacementList list = ListPlacements(zone.cells, piece, movesPerGravityRow, zone.nextType);
    ++decisions;
    planned = true;
    if (list.count == 0) {
        // Nowhere to steer to: the piece is dropped where it stands.
        target = Placement{piece.rotation, piece.column, 0.0, {}};
        return;
    }
    target = list.items[static_cast<std::size_t>(ChoosePlacement(list, slipChance, random))];
}

Move BotPlayer::NextMove(const Zone& zone, int movesPerGravityRow) {
    if (zone.pieceType == NO_PIECE) {
        // The spawn comes with this drop; the bot plans once it sees the piece and the next one.
        lastWasShift = false;
        return Move{0, 1, 0};
    }
    const PieceState piece = CurrentPiece(zone);
    if (planned && lastWasShift && SameTurnAndColumn(piece, lastPiece)) {
        ++refusals;
        planned = refusals >= REFUSALS_BEFORE_GIVING_UP;
        if (planned) {
            target.rotation = piece.rotation;
            target.column = piece.column;
        }
    }
    if (!planned) {
        Plan(zone, piece, movesPerGravityRow);
    }
    lastPiece = piece;
    Move move;
    if (piece.rotation != target.rotation) {
        move.rotate = 1;
    } else if (piece.column != target.column) {
        move.dx = target.column > piece.column ? 1 : -1;
    } else {
        move.drop = 1;
    }
    lastWasShift = move.drop == 0;
    return move;
}

void BotPlayer::PieceLocked() {
    planned = false;
    refusals = 0;
    lastWasShift = false;
}
