/*
 * Checks how a piece is stamped onto a board, with and without the removal of full rows. Each case
 * gives a board, a piece with its place, and the expected board; Compose runs it into a guarded
 * output, and the results are compared as pictures. With lock 0 the piece is only drawn in and
 * full rows stay. With lock 1 full rows go and the rows above them move down.
 */
#include "client/rules/ComposeBoard.h"
#include "tests/client/rules/BoardPicture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
constexpr std::int32_t UNWRITTEN = 99;

// The column and row place the top left corner of the 4 x 4 shape grid, not the piece's first
// filled cell, so both may be negative.
struct ComposeCase {
    const char* what;
    Board board;
    int type;
    int rotation;
    int column;
    int row;
    Board expected;
};

// Composes into a guarded array filled with UNWRITTEN: every cell of the well must be written
// and nothing beside it.
Board Compose(const ComposeCase& c, int lock) {
    // The guards and the cells start with the same value. A cell left unwritten keeps 99 and is
    // drawn as '?', which matches no expected picture.
    GuardedBoard output(FilledBoard(UNWRITTEN), UNWRITTEN);
    ComposeBoard(c.board, c.column, c.row, output.Cells(), lock, PieceShapes[c.type][c.rotation],
                 c.type);
    EXPECT_TRUE(output.GuardsHold(UNWRITTEN)) << "wrote outside the well";
    Board composed;
    std::copy(output.Cells().begin(), output.Cells().end(), composed.begin());
    return composed;
}

// Each of the four rows has at least one gap, so nothing is removed until a piece fills one. Row
// 18 lacks only column 7 and row 19 only column 9.
const Board SOME_STACK =
    BoardFromRows(16, {"....1.....", "2..12..3..", "0123456.01", "012345601."});
} // namespace

TEST(ComposeBoard, DisplayWithNoPieceGivesTheBoard) {
    // The last place lies wholly outside the well. An empty grid must change nothing there either,
    // whatever the rotation.
    const int places[][2] = {{3, 0}, {3, -2}, {0, 16}, {-4, 25}};
    for (int rotation = 0; rotation < PIECE_ROTATIONS; ++rotation) {
        for (const auto& place : places) {
            const ComposeCase c{"", SOME_STACK, NO_PIECE, rotation, place[0], place[1], {}};
            EXPECT_EQ(WellPicture(Compose(c, 0)), WellPicture(SOME_STACK))
                << "rotation " << rotation << " at " << place[0] << ", " << place[1];
        }
    }
}

// The bar fills grid column 2, so at column 3 and row -2 its lower two cells land in column 5 of
// board rows 0 and 1, and the upper two are dropped. Cells past a side wall need their own check:
// neighbouring rows lie next to each other in the array, so column 10 of one row would otherwise
// be column 0 of the row above it.
TEST(ComposeBoard, DisplayStampsThePieceAndRemovesNoRow) {
    const ComposeCase cases[] = {
        {"bar completing the bottom row stays",
         BoardFromRows(16, {"..........", "..........", "..........", "000000000."}), 6, 0, 7, 16,
         BoardFromRows(16, {".........6", ".........6", ".........6", "0000000006"})},
        {"cells above the top are dropped", EmptyBoard(), 6, 0, 3, -2,
         BoardFromRows(0, {".....6....", ".....6...."})},
        {"cells past the left wall are dropped", EmptyBoard(), 6, 1, -1, 5,
         BoardFromRows(6, {"666......."})},
        {"cells past the right wall are dropped", EmptyBoard(), 6, 1, 7, 5,
         BoardFromRows(6, {".......666"})},
        {"cells below the floor are dropped", EmptyBoard(), 5, 0, 3, 18,
         BoardFromRows(19, {"....55...."})},
        {"filled cells overwrite locked blocks", BoardFromRows(10, {"....1.....", "...31....."}), 5,
         0, 3, 9, BoardFromRows(10, {"....55....", "...355...."})},
        {"a turned piece", SOME_STACK, 0, 1, 2, 14,
         BoardFromRows(15, {"..000.....", "....0.....", "2..12..3..", "0123456.01", "012345601."})},
    };
    for (const ComposeCase& c : cases) {
        EXPECT_EQ(WellPicture(Compose(c, 0)), WellPicture(c.expected)) << c.what;
    }
}

// The bar (type 6, rotation 0) at column 7 fills column 9 of four board rows from `row`.
TEST(ComposeBoard, LockRemovesEveryFullRow) {
    // A kept row moves down by the number of full rows below it. In "two rows apart" the bar at
    // row 16 completes rows 16 and 18: row 17 has one removed row below it and ends in row 18,
    // while row 19 has none and stays. The piece's own cells move like the rest, because it is
    // stamped before full rows are sought.
    const ComposeCase cases[] = {
        {"no full row: nothing moves", SOME_STACK, 6, 0, 7, 12,
         BoardFromRows(12, {".........6", ".........6", ".........6", ".........6", "....1.....",
                            "2..12..3..", "0123456.01", "012345601."})},
        {"one row: the piece's cells above it end one row lower",
         BoardFromRows(16, {"..........", "..........", "..........", "000000000."}), 6, 0, 7, 16,
         BoardFromRows(16, {"..........", ".........6", ".........6", ".........6"})},
        {"two rows: the block above ends in the bottom row",
         BoardFromRows(16, {"..........", "5.........", "000000000.", "000000000."}), 6, 0, 7, 16,
         BoardFromRows(16, {"..........", "..........", ".........6", "5........6"})},
        {"three rows above a kept one",
         BoardFromRows(15, {"3.........", "000000000.", "000000000.", "000000000.", "4........."}),
         6, 0, 7, 16,
         BoardFromRows(15, {"..........", "..........", "..........", "3.........", "4........6"})},
        {"four rows",
         BoardFromRows(15, {"2.........", "000000000.", "000000000.", "000000000.", "000000000."}),
         6, 0, 7, 16, BoardFromRows(19, {"2........."})},
        {"two rows apart",
         BoardFromRows(16, {"000000000.", "1.........", "000000000.", "2........."}), 6, 0, 7, 16,
         BoardFromRows(18, {"1........6", "2........6"})},
        {"a block in the top row moves down like every other",
         BoardFromRows(0, {"..........", "..........", "..........", "000000000.", ".........1"}),
         6, 0, 7, 0,
         BoardFromRows(0, {"..........", ".........6", ".........6", ".........6", ".........1"})},
        {"two removals below a block in the top row",
         BoardFromRows(0, {"..........", "..........", "000000000.", "000000000.", ".........1"}),
         6, 0, 7, 0,
         BoardFromRows(0, {"..........", "..........", ".........6", ".........6", ".........1"})},
        {"a piece partly above the well keeps only its cells inside",
         BoardFromRows(0, {"..........", "000000000."}), 6, 0, 7, -2,
         BoardFromRows(0, {"..........", ".........6"})},
    };
    for (const ComposeCase& c : cases) {
        EXPECT_EQ(WellPicture(Compose(c, 1)), WellPicture(c.expected)) << c.what;
    }
}

// Nothing lies above row 0 to move down into it, so an empty row must come in. A full well has to
// lose all 20 rows in one call. There is no piece here; the rows are already full in the given
// board.
TEST(ComposeBoard, LockOnAFullTopRowEnds) {
    const ComposeCase cases[] = {
        {"full well", FilledBoard(3), NO_PIECE, 0, 3, 0, EmptyBoard()},
        {"full top row", BoardFromRows(0, {"0123456012"}), NO_PIECE, 0, 3, 0, EmptyBoard()},
        {"full top row over a kept row", BoardFromRows(0, {"0123456012", "4........."}), NO_PIECE,
         0, 3, 0, BoardFromRows(1, {"4........."})},
    };
    for (const ComposeCase& c : cases) {
        EXPECT_EQ(WellPicture(Compose(c, 1)), WellPicture(c.expected)) << c.what;
    }
}
