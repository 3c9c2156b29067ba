/*
 * Checks the table of piece shapes against drawings, and then its properties one by one. The
 * drawings and the table are both turned into flat lists of 16 numbers, row by row, so that whole
 * grids can be compared or collected in a set. The later tests look only at the table: four filled
 * cells per piece, the number of different grids, the repeated rotations and the rows filled in
 * rotation 0.
 */
#include "client/rules/PieceShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {
// The table as drawn for the designers: grid rows top first, '#' filled, '.' empty.
const char* const DRAWN_SHAPES[PIECE_TYPES + 1][PIECE_ROTATIONS] = {
    {"..../.##./.#../.#..", "..../###./..#./....", "..#./..#./.##./....", "..../.#../.###/...."},
    {"..../.##./..#./..#.", "..../...#/.###/....", "..../.#../.#../.##.", "..../.###/.#../...."},
    {"..../###./.#../....", ".#../##../.#../....", ".#../###./..../....", ".#../.##./.#../...."},
    {"..../##../.##./....", ".#../##../#.../....", "..../##../.##./....", ".#../##../#.../...."},
    {"..../.##./##../....", "#.../##../.#../....", "..../.##./##../....", "#.../##../.#../...."},
    {"..../.##./.##./....", "..../.##./.##./....", "..../.##./.##./....", "..../.##./.##./...."},
    {"..#./..#./..#./..#.", "..../####/..../....", "..#./..#./..#./..#.", "..#./..#./..#./..#."},
    {"..../..../..../....", "..../..../..../....", "..../..../..../....", "..../..../..../...."},
};

// Copies the grid into a vector, because plain arrays have no comparison by content.
std::vector<std::int32_t> Grid(int type, int rotation) {
    const auto& words = PieceShapes[type][rotation];
    return {std::begin(words), std::end(words)};
}

// Slashes only part the rows for the reader. Skipping them leaves 16 of the 19 characters, so the
// cell at grid row r and column k is number r * 4 + k.
std::vector<std::int32_t> GridFromDrawing(const std::string& drawing) {
    std::vector<std::int32_t> words;
    for (char c : drawing) {
        if (c != '/') {
            words.push_back(c == '#' ? 1 : 0);
        }
    }
    return words;
}

std::ptrdiff_t FilledCells(int type, int rotation) {
    const auto& words = PieceShapes[type][rotation];
    // Counts words that are exactly 1; another nonzero value would not count as filled.
    return std::count(std::begin(words), std::end(words), 1);
}
} // namespace

TEST(PieceShapes, EveryGridMatchesTheDrawnTable) {
    // The bound is inclusive: row 7 of the table is the empty shape used for no piece.
    for (int type = 0; type <= PIECE_TYPES; ++type) {
        for (int rotation = 0; rotation < PIECE_ROTATIONS; ++rotation) {
            SCOPED_TRACE("type " + std::to_string(type) + " rotation " + std::to_string(rotation));
            EXPECT_EQ(Grid(type, rotation), GridFromDrawing(DRAWN_SHAPES[type][rotation]));
        }
    }
}

TEST(PieceShapes, PieceGridsHoldFourCellsAndNoPieceNone) {
    for (int rotation = 0; rotation < PIECE_ROTATIONS; ++rotation) {
        for (int type = 0; type < PIECE_TYPES; ++type) {
            EXPECT_EQ(FilledCells(type, rotation), 4)
                << "type " << type << " rotation " << rotation;
        }
        // Compared word by word with zeros, since a count of ones would overlook other values.
        EXPECT_EQ(Grid(NO_PIECE, rotation), std::vector<std::int32_t>(SHAPE_WORDS, 0));
    }
}

TEST(PieceShapes, DistinctGridsPerType) {
    struct Case {
        int type;
        std::size_t distinctGrids;
    };
    const Case cases[] = {{0, 4}, {1, 4}, {2, 4}, {3, 2}, {4, 2}, {5, 1}, {6, 2}};
    for (const Case& c : cases) {
        // A set keeps equal grids once, so its size is the number of different rotations. Type 3
        // repeats after two turns and gives 2; type 5 looks the same in all four and gives 1.
        std::set<std::vector<std::int32_t>> grids;
        for (int rotation = 0; rotation < PIECE_ROTATIONS; ++rotation) {
            grids.insert(Grid(c.type, rotation));
        }
        EXPECT_EQ(grids.size(), c.distinctGrids) << "type " << c.type;
    }
}

TEST(PieceShapes, RepeatedRotations) {
    EXPECT_EQ(Grid(3, 2), Grid(3, 0));
    EXPECT_EQ(Grid(3, 3), Grid(3, 1));
    EXPECT_EQ(Grid(4, 2), Grid(4, 0));
    EXPECT_EQ(Grid(4, 3), Grid(4, 1));
    // The bar is vertical in rotations 0, 2 and 3; only rotation 1 lies flat.
    EXPECT_EQ(Grid(6, 3), Grid(6, 0));
    EXPECT_EQ(Grid(6, 2), Grid(6, 0));
}

// Where a spawned piece first reaches into the well.
TEST(PieceShapes, SpawnGridsFillGridRowTwoAndSomeRowThree) {
    // True when at least one of the four cells in that grid row is filled, in rotation 0 only.
    const auto fills = [](int type, int gridRow) {
        for (int k = 0; k < SHAPE_SIDE; ++k) {
            if (PieceShapes[type][0][gridRow * SHAPE_SIDE + k] == 1) {
                return true;
            }
        }
        return false;
    };
    // With the grid's corner at board row -2, grid row 2 is board row 0 and grid row 3 is board
    // row 1. Types 0, 1 and 6 would then fill cells in both rows and the others in row 0 alone.
    const bool fillsRowThree[PIECE_TYPES] = {true, true, false, false, false, false, true};
    for (int type = 0; type < PIECE_TYPES; ++type) {
        EXPECT_TRUE(fills(type, 2)) << "type " << type;
        EXPECT_EQ(fills(type, 3), fillsRowThree[type]) << "type " << type;
    }
}
