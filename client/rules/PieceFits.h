#pragma once
// The collision test behind every move of a piece.

#include "client/rules/PieceShapes.h"
#include "shared/Well.h"

#include <cstdint>
#include <span>

// True when the 4x4 `shape` (a grid of PieceShapes), with its top-left corner at board `column`
// and `row`, fits in the locked stack `board`: no filled cell lies left of column 0, right of
// column 9 or below board row 19, and none lies on a block of the board. A filled cell above the
// well (negative board row) meets the side walls but never the stack; empty grid cells are not
// tested, so the box itself may reach past the walls and the floor. Reads only its arguments.
bool PieceFits(std::span<const std::int32_t, SHAPE_WORDS> shape,
               std::span<const std::int32_t, WELL_CELLS> board, int column, int row);
