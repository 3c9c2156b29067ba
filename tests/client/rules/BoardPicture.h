#pragma once
// Wells written as pictures in tests: one string of ten characters per board row, '.' for
// EMPTY_CELL and '0'..'6' for a block of that piece type.

#include "shared/Well.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using Board = std::array<std::int32_t, WELL_CELLS>;

Board EmptyBoard();

// Every cell holds a block of `value`.
Board FilledBoard(std::int32_t value);

// An empty board with the pictured rows from board row `firstRow` downwards.
Board BoardFromRows(int firstRow, std::initializer_list<std::string_view> rows);

// A board with a guard row of ten cells either side, so that a test can see a read or write
// just past either end of the well. `Cells()` is the well itself.
struct GuardedBoard {
    static constexpr int GUARD = WELL_COLUMNS;
    std::array<std::int32_t, WELL_CELLS + 2 * GUARD> storage;

    GuardedBoard(const Board& board, std::int32_t guardValue);
    std::span<std::int32_t, WELL_CELLS> Cells();
    // True while both guard rows still hold `guardValue`.
    bool GuardsHold(std::int32_t guardValue) const;
};

// Pictures of `count` board rows from board row `firstRow` downwards.
std::vector<std::string> RowPictures(std::span<const std::int32_t, WELL_CELLS> cells, int firstRow,
                                     int count);

// Pictures of all 20 board rows, top first.
std::vector<std::string> WellPicture(std::span<const std::int32_t, WELL_CELLS> cells);
