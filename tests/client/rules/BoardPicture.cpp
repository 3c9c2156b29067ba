/*
 * Turns drawn rows into well arrays and arrays back into drawn rows, so that tests can compare
 * wells as text. Both directions go through one index helper, which maps board rows counted from
 * the top to cells stored from the bottom row up. The guarded board puts a well between two spare
 * rows and reports whether they still hold their value.
 */
#include "tests/client/rules/BoardPicture.h"

#include <algorithm>
#include <cstddef>

namespace {
std::int32_t CellFromChar(char c) {
    return c == '.' ? EMPTY_CELL : static_cast<std::int32_t>(c - '0');
}

// Values outside 0..9 that are not EMPTY_CELL become '?', so a leftover 99 shows up in a failed
// comparison.
char CharFromCell(std::int32_t cell) {
    if (cell == EMPTY_CELL) {
        return '.';
    }
    if (cell >= 0 && cell <= 9) {
        return static_cast<char>('0' + cell);
    }
    return '?';
}

std::size_t Index(int boardRow, int column) {
    return static_cast<std::size_t>(CellIndex(boardRow, column));
}
} // namespace

Board EmptyBoard() {
    return FilledBoard(EMPTY_CELL);
}

Board FilledBoard(std::int32_t value) {
    Board board;
    board.fill(value);
    return board;
}

Board BoardFromRows(int firstRow, std::initializer_list<std::string_view> rows) {
    Board board = EmptyBoard();
    int boardRow = firstRow;
    for (std::string_view picture : rows) {
        // A picture shorter than ten characters makes at() throw; characters past the tenth are
        // ignored. The rows must end by board row 19, since the index is not checked.
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            board[Index(boardRow, column)] =
                CellFromChar(picture.at(static_cast<std::size_t>(column)));
        }
        ++boardRow;
    }
    return board;
}

GuardedBoard::GuardedBoard(const Board& board, std::int32_t guardValue) {
    storage.fill(guardValue);
    std::copy(board.begin(), board.end(), storage.begin() + GUARD);
}

std::span<std::int32_t, WELL_CELLS> GuardedBoard::Cells() {
    // The span points into storage, so it must not outlive this object.
    return std::span<std::int32_t, WELL_CELLS>(storage.data() + GUARD, WELL_CELLS);
}

bool GuardedBoard::GuardsHold(std::int32_t guardValue) const {
    const auto isGuard = [guardValue](std::int32_t cell) { return cell == guardValue; };
    // Cells start with the bottom row, so the front guard lies below the floor and the back one
    // above the top.
    return std::all_of(storage.begin(), storage.begin() + GUARD, isGuard) &&
           std::all_of(storage.end() - GUARD, storage.end(), isGuard);
}

std::vector<std::string> RowPictures(std::span<const std::int32_t, WELL_CELLS> cells, int firstRow,
                                     int count) {
    std::vector<std::string> pictures;
    for (int boardRow = firstRow; boardRow < firstRow + count; ++boardRow) {
        std::string picture;
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            picture += CharFromCell(cells[Index(boardRow, column)]);
        }
        pictures.push_back(picture);
    }
    return pictures;
}

std::vector<std::string> WellPicture(std::span<const std::int32_t, WELL_CELLS> cells) {
    return RowPictures(cells, 0, WELL_ROWS);
}
