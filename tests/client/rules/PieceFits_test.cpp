/*
 * Checks whether a piece has room at a place, against the walls, the floor and the blocks already
 * there. Each case names a board, a shape and the position of its grid's corner, with the expected
 * answer. The board is passed inside guard rows of empty cells, so that reading past the well
 * cannot give the right answer by luck.
 */
#include "client/rules/PieceFits.h"
#include "tests/client/rules/BoardPicture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The block has value 0, which is piece type 0 and not an empty cell.
Board BlockAt(int boardRow, int column) {
    Board board = EmptyBoard();
    board[static_cast<std::size_t>(CellIndex(boardRow, column))] = 0;
    return board;
}

struct FitCase {
    const char* what;
    Board board;
    int type;
    int rotation;
    int column;
    int row;
    bool fits;
};
} // namespace

// Only filled grid cells count. The square at row 17 covers rows 18 and 19 and fits, although its
// grid reaches row 20. Above the top there are no blocks but the walls still hold: the flat bar at
// row -2 lies in row -1, where column 6 fits (columns 6..9) and column 7 does not.
TEST(PieceFits, WallsFloorAndStack) {
    // The vertical bar (type 6, rotation 0) fills grid column 2 in all four grid rows; type 5
    // fills grid rows 1..2 and columns 1..2; type 6 rotation 1 fills grid row 1.
    const FitCase cases[] = {
        {"bar at the left wall", EmptyBoard(), 6, 0, -2, 0, true},
        {"bar past the left wall", EmptyBoard(), 6, 0, -3, 0, false},
        {"bar at the right wall", EmptyBoard(), 6, 0, 7, 0, true},
        {"bar past the right wall", EmptyBoard(), 6, 0, 8, 0, false},
        {"bar on the floor", EmptyBoard(), 6, 0, 3, 16, true},
        {"bar through the floor", EmptyBoard(), 6, 0, 3, 17, false},
        {"square with its empty box row past the floor", EmptyBoard(), 5, 0, 3, 17, true},
        {"square through the floor", EmptyBoard(), 5, 0, 3, 18, false},
        {"square on a block", BlockAt(5, 4), 5, 0, 3, 4, false},
        {"square just left of a block", BlockAt(5, 4), 5, 0, 1, 4, true},
        {"square just right of a block", BlockAt(5, 4), 5, 0, 4, 4, true},
        {"square resting on a block", BlockAt(5, 4), 5, 0, 3, 2, true},
        {"flat bar above a full well", FilledBoard(0), 6, 1, 0, -2, true},
        {"flat bar above a full well at the right wall", FilledBoard(0), 6, 1, 6, -2, true},
        {"flat bar above a full well past the left wall", FilledBoard(0), 6, 1, -1, -2, false},
        {"flat bar above a full well past the right wall", FilledBoard(0), 6, 1, 7, -2, false},
        {"upright bar above a full well", FilledBoard(0), 6, 0, 7, -4, true},
        {"upright bar above a full well past the wall", FilledBoard(0), 6, 0, 8, -4, false},
        {"upright bar reaching into a full well", FilledBoard(0), 6, 0, 3, -3, false},
        {"no piece anywhere", FilledBoard(0), 7, 0, 40, 40, true},
    };
    for (const FitCase& c : cases) {
        // Empty cells just outside the well: a test that looked past the floor would find room.
        GuardedBoard board(c.board, EMPTY_CELL);
        EXPECT_EQ(PieceFits(PieceShapes[c.type][c.rotation], board.Cells(), c.column, c.row),
                  c.fits)
            << c.what;
    }
}
