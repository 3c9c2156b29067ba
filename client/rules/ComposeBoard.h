#pragma once
// Builds a well from a locked stack and a falling piece: for display, or to lock the piece.

#include "client/rules/PieceShapes.h"
#include "shared/Well.h"

#include <cstdint>
#include <span>

// What ComposeBoard does once the piece is stamped in.
enum class ComposeMode : int {
    DISPLAY = 0, // the frame loop's picture of the well: a row the piece completes stays
    LOCK = 1,    // the piece joins the stack for good: every full row is removed
};

// Copies `board` into `output` and stamps `value` into every cell that a filled cell of `shape`
// covers with the grid's top-left corner at board `column` and `row`; filled cells above the well
// or outside it are dropped, a locked block under a filled cell is overwritten.
//
// ComposeMode::DISPLAY ends there. ComposeMode::LOCK then removes every full row, however many
// and wherever they are: the rows above a removed one move down by one and the top row is refilled
// with EMPTY_CELL. `output` is the caller's array, all 200 cells written, and must not be `board`
// itself. Allocates nothing and keeps no reference to its arguments.
void ComposeBoard(std::span<const std::int32_t, WELL_CELLS> board, int column, int row,
                  std::span<std::int32_t, WELL_CELLS> output, ComposeMode mode,
                  std::span<const std::int32_t, SHAPE_WORDS> shape, std::int32_t value);

// The same with the mode as a number: `lock` 0 is ComposeMode::DISPLAY, any other value
// ComposeMode::LOCK.
void ComposeBoard(std::span<const std::int32_t, WELL_CELLS> board, int column, int row,
                  std::span<std::int32_t, WELL_CELLS> output, int lock,
                  std::span<const std::int32_t, SHAPE_WORDS> shape, std::int32_t value);
