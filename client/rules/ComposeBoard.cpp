#include "client/rules/ComposeBoard.h"

#include <algorithm>
#include <cstddef>

namespace {
using Cells = std::span<std::int32_t, WELL_CELLS>;

std::size_t StorageRowStart(int storageRow) {
    return static_cast<std::size_t>(storageRow) * WELL_COLUMNS;
}

void StampPiece(Cells output, int column, int row, std::span<const std::int32_t, SHAPE_WORDS> shape,
                std::int32_t value) {
    for (int j = 0; j < SHAPE_SIDE; ++j) {
        const int y = row + j;
        if (y < 0 || y >= WELL_ROWS) {
            continue;
        }
        for (int k = 0; k < SHAPE_SIDE; ++k) {
            const int x = column + k;
            const int word = j * SHAPE_SIDE + k;
            if (shape[static_cast<std::size_t>(word)] == 1 && x >= 0 && x < WELL_COLUMNS) {
                output[static_cast<std::size_t>(CellIndex(y, x))] = value;
            }
        }
    }
}

bool StorageRowFull(Cells output, int storageRow) {
    const auto rowCells = output.subspan(StorageRowStart(storageRow), WELL_COLUMNS);
    return std::none_of(rowCells.begin(), rowCells.end(),
                        [](std::int32_t cell) { return cell == EMPTY_CELL; });
}

// Every storage row above `storageRow` moves down by one, and the top row is refilled with
// EMPTY_CELL so that no block of it is left behind as a copy.
void RemoveStorageRow(Cells output, int storageRow) {
    const auto above =
        output.begin() + static_cast<std::ptrdiff_t>(StorageRowStart(storageRow + 1));
    std::copy(above, output.end(),
              output.begin() + static_cast<std::ptrdiff_t>(StorageRowStart(storageRow)));
    std::fill(output.end() - WELL_COLUMNS, output.end(), EMPTY_CELL);
}

// Bottom-up scan. A removal brings the row above down into `storageRow`, so the same row is
// examined again. Each removal empties ten cells for good, so the scan ends even on a full well.
void RemoveFullRows(Cells output) {
    int storageRow = 0;
    while (storageRow < WELL_ROWS) {
        if (StorageRowFull(output, storageRow)) {
            RemoveStorageRow(output, storageRow);
        } else {
            ++storageRow;
        }
    }
}
} // namespace

void ComposeBoard(std::span<const std::int32_t, WELL_CELLS> board, int column, int row,
                  std::span<std::int32_t, WELL_CELLS> output, ComposeMode mode,
                  std::span<const std::int32_t, SHAPE_WORDS> shape, std::int32_t value) {
    std::copy(board.begin(), board.end(), output.begin());
    StampPiece(output, column, row, shape, value);
    if (mode == ComposeMode::LOCK) {
        RemoveFullRows(output);
    }
}

void ComposeBoard(std::span<const std::int32_t, WELL_CELLS> board, int column, int row,
                  std::span<std::int32_t, WELL_CELLS> output, int lock,
                  std::span<const std::int32_t, SHAPE_WORDS> shape, std::int32_t value) {
    ComposeBoard(board, column, row, output, lock != 0 ? ComposeMode::LOCK : ComposeMode::DISPLAY,
                 shape, value);
}
