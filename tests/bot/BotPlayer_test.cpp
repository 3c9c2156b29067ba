// The move choice on fixed wells: each case places one piece from its spawn place with the bot's
// own moves through StepZone (no gravity) and compares the well it leaves.

#include "bot/BotPlayer.h"
#include "bot/MovePlanner.h"
#include "bot/Strength.h"
#include "client/match/MatchRecords.h"
#include "client/match/StepZone.h"
#include "client/rules/Zone.h"
#include "tests/client/rules/BoardPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

struct PlacementCase {
    const char* name;
    std::vector<std::string_view> bottomRows; // board rows 16..19
    int pieceType;
    int nextType;                                // the piece it sees coming after this one
    std::vector<std::string> expectedBottomRows; // board rows 16..19 after the lock
};

void SetUpZone(Match& match, const PlacementCase& c) {
    InitZones(match.zones, match.pieceDraw);
    InitMatchRecords(match);
    const Board board =
        BoardFromRows(16, {c.bottomRows[0], c.bottomRows[1], c.bottomRows[2], c.bottomRows[3]});
    std::copy(board.begin(), board.end(), std::begin(match.zones[0].cells));
    match.zones[0].pieceType = c.pieceType;
    match.zones[0].rotation = 0;
    match.zones[0].column = START_COLUMN;
    match.zones[0].row = SPAWN_ROW;
    match.zones[0].nextType = c.nextType;
    match.zones[0].spawnDue = 0;
    match.zones[0].stateMarker = STATE_PLAYING;
}

// Plays the bot's moves until the piece locks; the number of moves, at most `limit`.
int PlayOnePiece(Match& match, BotPlayer& player, int limit) {
    for (int moves = 1; moves <= limit; ++moves) {
        const Move move = player.NextMove(match.zones[0], 1000);
        StepZone(match, move.dx, move.drop, move.rotate);
        if (match.zones[0].pieceType == NO_PIECE) {
            return moves;
        }
    }
    return limit + 1;
}

class BotPlacesPiece : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(BotPlacesPiece, LeavesTheExpectedWell) {
    const PlacementCase& c = GetParam();
    Match match;
    SetUpZone(match, c);
    BotPlayer player(0.0, 1);
    ASSERT_LE(PlayOnePiece(match, player, 60), 60) << "the piece never locked";
    EXPECT_EQ(RowPictures(match.zones[0].cells, 16, 4), c.expectedBottomRows);
    EXPECT_EQ(RowPictures(match.zones[0].cells, 0, 1), std::vector<std::string>{".........."});
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_PLAYING);
}

INSTANTIATE_TEST_SUITE_P(
    FixedWells, BotPlacesPiece,
    ::testing::Values(
        // The bar goes upright into the one gap: the bottom row is removed.
        PlacementCase{"BarCompletesTheBottomRow",
                      {"..........", "..........", "..........", "000000000."},
                      6,
                      5,
                      {"..........", ".........6", ".........6", ".........6"}},
        // Four rows each missing column 0: the upright bar removes all four.
        PlacementCase{"BarCompletesFourRows",
                      {".111111111", ".222222222", ".333333333", ".444444444"},
                      6,
                      5,
                      {"..........", "..........", "..........", ".........."}},
        // The T-shaped piece points down into the notch and completes the row.
        PlacementCase{"TeeFillsTheNotch",
                      {"..........", "..........", "..........", "0000.00000"},
                      2,
                      5,
                      {"..........", "..........", "..........", "...222...."}},
        // A diagonal piece lies flat on a floor with a step, where it covers no cell.
        PlacementCase{"DiagonalFollowsTheStepWithoutAHole",
                      {"..........", "..........", "..........", "00000....."},
                      4,
                      5,
                      {"..........", "....4.....", "....44....", "000004...."}},
        PlacementCase{"MirroredDiagonalFollowsTheStepWithoutAHole",
                      {"..........", "..........", "..........", ".....00000"},
                      3,
                      5,
                      {"..........", ".....3....", "....33....", "....300000"}},
        // The square stays clear of the gap instead of roofing it over.
        PlacementCase{"SquareLeavesTheGapOpen",
                      {"..........", "..........", "..........", "00000.0000"},
                      5,
                      5,
                      {"..........", "55........", "55........", "00000.0000"}}),
    [](const ::testing::TestParamInfo<PlacementCase>& testCase) { return testCase.param.name; });

TEST(ListPlacements, EveryDistinctRotationAndColumnOnAnEmptyWell) {
    Board board = EmptyBoard();
    // The square: one grid, nine columns. The bar: upright in ten columns, flat in seven.
    EXPECT_EQ(
        ListPlacements(board, PieceState{5, 0, START_COLUMN, SPAWN_ROW}, 1000, NO_PIECE).count, 9);
    EXPECT_EQ(
        ListPlacements(board, PieceState{6, 0, START_COLUMN, SPAWN_ROW}, 1000, NO_PIECE).count, 17);
}

TEST(ListPlacements, GravityOnTheWayLeavesOutWhatThePieceCannotReach) {
    // A wall of blocks from board row 2 down in columns 0..2: a square spawned at row -2 that drops
    // a row after every move meets the wall before it gets past it.
    Board board = BoardFromRows(2, {"000.......", "000.......", "000.......", "000......."});
    for (int row = 6; row < WELL_ROWS; ++row) {
        for (int column = 0; column < 3; ++column) {
            board[static_cast<std::size_t>(CellIndex(row, column))] = 0;
        }
    }
    const PieceState spawn{5, 0, START_COLUMN, SPAWN_ROW};
    const PlacementList slow = ListPlacements(board, spawn, 1000, NO_PIECE);
    const PlacementList hurried = ListPlacements(board, spawn, 1, NO_PIECE);
    auto reaches = [](const PlacementList& list, int column) {
        return std::any_of(list.items.begin(), list.items.begin() + list.count,
                           [column](const Placement& p) { return p.column == column; });
    };
    EXPECT_TRUE(reaches(slow, -1));
    EXPECT_FALSE(reaches(hurried, -1));
    EXPECT_TRUE(reaches(hurried, 7));
}

TEST(ChoosePlacement, SlipsOnlyAtTheGivenChance) {
    Board board = BoardFromRows(19, {"000000000."});
    const PlacementList list =
        ListPlacements(board, PieceState{6, 0, START_COLUMN, SPAWN_ROW}, 1000, NO_PIECE);
    const int best = BestPlacement(list);
    EXPECT_EQ(list.items[static_cast<std::size_t>(best)].features.rowsCompleted, 1);
    std::mt19937 random(5);
    int slips = 0;
    for (int pick = 0; pick < 200; ++pick) {
        EXPECT_EQ(ChoosePlacement(list, 0.0, random), best);
        slips += ChoosePlacement(list, 1.0, random) != best ? 1 : 0;
    }
    EXPECT_EQ(slips, 200);
}

TEST(SlipChance, FallsWithTheLevelAndIsClamped) {
    EXPECT_DOUBLE_EQ(SlipChance(1), 0.50);
    EXPECT_DOUBLE_EQ(SlipChance(10), 0.001);
    EXPECT_DOUBLE_EQ(SlipChance(0), 0.50);
    EXPECT_DOUBLE_EQ(SlipChance(11), 0.001);
    for (int level = 1; level < 10; ++level) {
        EXPECT_GT(SlipChance(level), SlipChance(level + 1)) << "level " << level;
    }
}

} // namespace
