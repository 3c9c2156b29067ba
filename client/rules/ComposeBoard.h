#pragma once
// Builds a well from a locked stack and a falling piece: for display, or to lock the piece.

#include "client/rules/PieceShapes.h"
#include "shared/Well.h"

#include <cstdint>
#include <span>

// Copies `board` into `output` and stamps `value` into every cell that a filled cell of `shape`
// covers with the grid's top-left corner at board `column` and `row`; filled cells above the well
// or outside it are dropped, a locked block under a filled cell is overwritten.
//
// `lock` 0 (display) ends there: a row the piece completes stays. `lock` 1 (lock mode; any value
// but 0 counts as 1) then removes every full row, scanning from the bottom up; the rows above a
// removed one move down by one and the top row is refilled with EMPTY_CELL. `output` is the
// caller's array, all 200 cells written, and must not be `board` itself. Allocates nothing and
// keeps no reference to its arguments.
void ComposeBoard(std::span<const std::int32_t, WELL_CELLS> board, int column, int row,
                  std::span<std::int32_t, WELL_CELLS> output, int lock,
                  std::span<const std::int32_t, SHAPE_WORDS> shape, std::int32_t value);
