#pragma once
// The landing places of a falling piece and what each is worth.
//
// A placement is reached the way a player reaches it with the keys: quarter turns in place first,
// then sideways steps, then drops until the piece locks. The search plays that sequence on a copy
// of the stack with the rules' own collision test and lock, so a placement it lists is one that the
// rules let the piece reach, and its score is that of the stack the rules would leave.

#include "bot/BoardScore.h"
#include "client/rules/PieceShapes.h"
#include "shared/Well.h"

#include <array>
#include <cstdint>
#include <span>

// Where a falling piece stands: its type 0..6, rotation 0..3 and the top-left corner of its box.
struct PieceState {
    int pieceType = 0;
    int rotation = 0;
    int column = 0;
    int row = 0;
};

// One landing place: the rotation and column the piece is brought to before it is dropped.
struct Placement {
    int rotation = 0;
    int column = 0;
    double score = 0.0;
    WellFeatures features;
};

// Every column a box can stand at with a filled cell inside the well: -3..9.
constexpr int PLACEMENT_COLUMNS = WELL_COLUMNS + SHAPE_SIDE - 1;
constexpr int MAX_PLACEMENTS = PIECE_ROTATIONS * PLACEMENT_COLUMNS;

struct PlacementList {
    std::array<Placement, MAX_PLACEMENTS> items{};
    int count = 0;
};

// Lists every placement reachable from `from` on the locked stack `board`, each rotation whose
// grid differs from the ones before it once. `movesPerGravityRow` is how many moves the player
// makes while gravity drops the piece one row (at least 1): the search lets gravity drop the piece
// after that many rotations and sideways steps, and a placement the piece would lock before
// reaching is left out. `features` are those of the stack the placement leaves. With a `nextType`
// (0..6) the score looks one piece ahead: it is the best score of the stack after that piece too,
// spawned on the stack this placement leaves; with NO_PIECE it is the score of `features`.
// Allocates nothing; reads only its arguments.
PlacementList ListPlacements(std::span<const std::int32_t, WELL_CELLS> board, PieceState from,
                             int movesPerGravityRow, int nextType);

// The index of the best-scoring placement of a non-empty list (the first of equals).
int BestPlacement(const PlacementList& list);
