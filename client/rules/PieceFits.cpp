#include "client/rules/PieceFits.h"

namespace {
// A filled grid cell at board row y and column x is refused by a side wall, the floor, or a block
// of the stack; above the well only the walls count.
bool CellFree(std::span<const std::int32_t, WELL_CELLS> board, int x, int y) {
    if (x < 0 || x >= WELL_COLUMNS || y >= WELL_ROWS) {
        return false;
    }
    if (y < 0) {
        return true;
    }
    return board[static_cast<std::size_t>(CellIndex(y, x))] == EMPTY_CELL;
}
} // namespace

bool PieceFits(std::span<const std::int32_t, SHAPE_WORDS> shape,
               std::span<const std::int32_t, WELL_CELLS> board, int column, int row) {
    for (int j = 0; j < SHAPE_SIDE; ++j) {
        for (int k = 0; k < SHAPE_SIDE; ++k) {
            const int word = j * SHAPE_SIDE + k;
            if (shape[static_cast<std::size_t>(word)] == 1 &&
                !CellFree(board, column + k, row + j)) {
                return false;
            }
        }
    }
    return true;
}
