#pragma once
// Geometry and cell encoding of a well, common to the rules, the records and the renderer.
//
// A well has 10 columns (0 = left) and 20 rows. The rules count board rows from the top (board row
// 0 is the top row); cells are stored bottom row first, so the cell at board row y and column x is
// element (19 - y) * 10 + x. Each group of ten elements is a storage row: storage row 0 is the
// bottom row, storage row 19 the top row.

#include <cstdint>

constexpr int WELL_COLUMNS = 10;
constexpr int WELL_ROWS = 20;
constexpr int WELL_CELLS = WELL_COLUMNS * WELL_ROWS;

// A cell holds a piece type 0..6, or EMPTY_CELL when no block stands there.
constexpr std::int32_t EMPTY_CELL = 255;

// Storage index of the cell at a board row (0 = top) and column.
constexpr int CellIndex(int boardRow, int column) {
    return (WELL_ROWS - 1 - boardRow) * WELL_COLUMNS + column;
}
