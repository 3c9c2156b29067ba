#include "client/match/StepZone.h"
#include "client/rules/DrawPieceType.h"
#include "tests/client/match/OwnZoneFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {
using StepZoneActions = OwnZoneFixture;
using StepZoneSpawn = OwnZoneFixture;
using StepZoneLock = OwnZoneFixture;
using StepZoneTopOut = OwnZoneFixture;

Board BlockAt(int boardRow, int column) {
    Board board = EmptyBoard();
    board[static_cast<std::size_t>(CellIndex(boardRow, column))] = 1;
    return board;
}

struct ActionCase {
    const char* what;
    Board board;
    int type, rotation, column, row;
    int dx, drop, rotate;
    int wantRotation, wantColumn, wantRow;
};
} // namespace

// Type 5 fills grid rows 1..2 and columns 1..2; type 2 rotation 0 fills grid row 1 columns 0..2
// and grid row 2 column 1; the bar (type 6) stands in grid column 2 and lies in grid row 1.
TEST_F(StepZoneActions, OneActionInOrderOfPrecedence) {
    const ActionCase cases[] = {
        {"sideways wins over drop", EmptyBoard(), 5, 0, 3, 5, 1, 1, 0, 0, 4, 5},
        {"sideways wins over rotation", EmptyBoard(), 2, 0, 3, 5, -1, 0, 1, 0, 2, 5},
        {"refused sideways move still ignores the drop", EmptyBoard(), 5, 0, 7, 5, 1, 1, 0, 0, 7,
         5},
        {"refused sideways move still ignores the rotation", EmptyBoard(), 2, 0, 7, 5, 1, 0, 1, 0,
         7, 5},
        {"drop wins over rotation", EmptyBoard(), 2, 0, 3, 5, 0, 1, 1, 0, 3, 6},
        {"left", EmptyBoard(), 2, 0, 3, 5, -1, 0, 0, 0, 2, 5},
        {"drop", EmptyBoard(), 2, 0, 3, 5, 0, 1, 0, 0, 3, 6},
        {"rotation turns clockwise", EmptyBoard(), 2, 0, 3, 5, 0, 0, 1, 1, 3, 5},
        {"rotation 3 turns to 0", EmptyBoard(), 0, 3, 3, 5, 0, 0, 1, 0, 3, 5},
        {"the square changes only its rotation", EmptyBoard(), 5, 2, 3, 5, 0, 0, 1, 3, 3, 5},
        {"rotation against the wall is refused, not shifted", EmptyBoard(), 6, 0, 7, 5, 0, 0, 1, 0,
         7, 5},
        {"rotation against a block is refused", BlockAt(6, 3), 6, 0, 3, 5, 0, 0, 1, 0, 3, 5},
        {"sideways move against a block is refused", BlockAt(6, 6), 5, 0, 3, 5, 1, 0, 0, 0, 3, 5},
        {"no action asked", EmptyBoard(), 2, 1, 3, 5, 0, 0, 0, 1, 3, 5},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        SetBoard(c.board);
        Place(c.type, c.rotation, c.column, c.row);
        Zone want = Own();
        want.rotation = c.wantRotation;
        want.column = c.wantColumn;
        want.row = c.wantRow;

        EXPECT_TRUE(StepZone(match, c.dx, c.drop, c.rotate));
        EXPECT_EQ(Own().rotation, c.wantRotation);
        EXPECT_EQ(Own().column, c.wantColumn);
        EXPECT_EQ(Own().row, c.wantRow);
        EXPECT_TRUE(SameZone(Own(), want)) << "another word of the zone changed";
        EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_PLAYING);
    }
}

TEST_F(StepZoneActions, SidewaysStepOutsideOneChangesNothing) {
    const int steps[] = {2, -2, 7, INT_MAX, INT_MIN};
    for (int dx : steps) {
        SCOPED_TRACE("dx " + std::to_string(dx));
        Reset();
        // A spawn is due and the top row holds a block: a step would spawn and top out.
        SetBoard(BoardFromRows(0, {"3........."}));
        AwaitSpawn(4);
        match.pieceDraw.drawCounter = 10;
        const Zone zoneBefore = Own();
        const MatchInfo matchBefore = match.sharedMatch;

        EXPECT_FALSE(StepZone(match, dx, 1, 1));
        EXPECT_TRUE(SameZone(Own(), zoneBefore));
        EXPECT_EQ(match.pieceDraw.drawCounter, 10);
        EXPECT_EQ(std::memcmp(&match.sharedMatch, &matchBefore, sizeof(MatchInfo)), 0);
    }
}

TEST_F(StepZoneSpawn, PlacesTheNextTypeWithoutAFitTest) {
    // The bar spawns in column 5 over board rows -2..1, onto a locked block in board row 1.
    const Board board = BoardFromRows(1, {"...1111..."});
    SetBoard(board);
    AwaitSpawn(6);
    match.pieceDraw.drawCounter = 10;

    EXPECT_TRUE(StepZone(match, 0, 0, 0));
    EXPECT_EQ(Own().pieceType, 6);
    EXPECT_EQ(Own().rotation, 0);
    EXPECT_EQ(Own().column, 3);
    EXPECT_EQ(Own().row, -2);
    EXPECT_EQ(Own().spawnDue, 0);
    EXPECT_EQ(match.pieceDraw.drawCounter, 11);
    EXPECT_GE(Own().nextType, 0);
    EXPECT_LE(Own().nextType, 6);
    EXPECT_EQ(std::memcmp(Own().spawnShape, PieceShapes[6][0], sizeof(Own().spawnShape)), 0);
    EXPECT_EQ(WellPicture(Own().cells), WellPicture(board));
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_PLAYING);
}

TEST_F(StepZoneSpawn, TheSpawnedPieceTakesTheCallsAction) {
    struct Case {
        const char* what;
        int dx, drop, rotate;
        int wantRotation, wantColumn, wantRow;
    };
    const Case cases[] = {
        {"gravity tick", 0, 1, 0, 0, 3, -1}, {"left", -1, 0, 0, 0, 2, -2},
        {"right", 1, 0, 0, 0, 4, -2},        {"rotation", 0, 0, 1, 1, 3, -2},
        {"nothing", 0, 0, 0, 0, 3, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        AwaitSpawn(2);
        EXPECT_TRUE(StepZone(match, c.dx, c.drop, c.rotate));
        EXPECT_EQ(Own().pieceType, 2);
        EXPECT_EQ(Own().rotation, c.wantRotation);
        EXPECT_EQ(Own().column, c.wantColumn);
        EXPECT_EQ(Own().row, c.wantRow);
    }
}

TEST_F(StepZoneSpawn, AFreshPieceThatCannotDropLocksAndTopsOut) {
    // Every row from board row 1 down is occupied except in column 0, so nothing can drop and no
    // row is full.
    Board stack = EmptyBoard();
    for (int boardRow = 1; boardRow < WELL_ROWS; ++boardRow) {
        for (int column = 1; column < WELL_COLUMNS; ++column) {
            stack[static_cast<std::size_t>(CellIndex(boardRow, column))] = 1;
        }
    }
    for (int type = 0; type < PIECE_TYPES; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        Reset();
        SetBoard(stack);
        AwaitSpawn(type);

        EXPECT_TRUE(StepZone(match, 0, 1, 0));
        // Grid row 2 of the spawn grid lands in board row 0, columns 3..6.
        std::string topRow = "..........";
        for (int k = 0; k < SHAPE_SIDE; ++k) {
            if (PieceShapes[type][0][2 * SHAPE_SIDE + k] == 1) {
                const int column = 3 + k;
                topRow[static_cast<std::size_t>(column)] = static_cast<char>('0' + type);
            }
        }
        EXPECT_EQ(RowPictures(Own().cells, 0, 1)[0], topRow);
        EXPECT_EQ(Own().pieceType, NO_PIECE);
        EXPECT_EQ(Own().spawnDue, 1);
        EXPECT_EQ(Own().stateMarker, 2);
        EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_LOST);
    }
}

TEST_F(StepZoneLock, AFailedDropLocksAndTheNextTickSpawns) {
    SetBoard(BoardFromRows(16, {"..........", "4.........", "000000000.", "000000000."}));
    Place(6, 0, 7, 16);
    Own().nextType = 3;

    // The rotation asked for in the same call is ignored: the bar locks upright.
    EXPECT_TRUE(StepZone(match, 0, 1, 1));
    EXPECT_EQ(
        WellPicture(Own().cells),
        WellPicture(BoardFromRows(16, {"..........", "..........", ".........6", "4........6"})));
    EXPECT_EQ(Own().pieceType, NO_PIECE);
    EXPECT_EQ(Own().spawnDue, 1);
    EXPECT_EQ(Own().rotation, 0);
    EXPECT_EQ(Own().column, 7);
    EXPECT_EQ(Own().row, 16);
    EXPECT_EQ(Own().nextType, 3);
    EXPECT_EQ(Own().stateMarker, 0);
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_PLAYING);

    EXPECT_TRUE(StepZone(match, 0, 1, 0));
    EXPECT_EQ(Own().pieceType, 3);
    EXPECT_EQ(Own().spawnDue, 0);
    EXPECT_EQ(Own().column, 3);
    EXPECT_EQ(Own().row, -1);
}

TEST_F(StepZoneLock, ClearingARowBelowATopRowBlockDoesNotTopOut) {
    // The bar locks in board rows 0..3 and completes row 3; its cell in the top row moves down
    // with the rest, leaving the top row empty.
    SetBoard(
        BoardFromRows(0, {"..........", "..........", "..........", "000000000.", ".........1"}));
    Place(6, 0, 7, 0);

    EXPECT_TRUE(StepZone(match, 0, 1, 0));
    EXPECT_EQ(WellPicture(Own().cells),
              WellPicture(BoardFromRows(
                  0, {"..........", ".........6", ".........6", ".........6", ".........1"})));
    EXPECT_EQ(Own().stateMarker, 0);
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_PLAYING);
}

TEST_F(StepZoneTopOut, ALockedTopRowBlockTopsOutWhateverTheAction) {
    struct Case {
        const char* what;
        int dx, drop, rotate;
    };
    // The bar stands against the right wall, so it can neither move right nor lie flat.
    const Case cases[] = {
        {"refused sideways move", 1, 0, 0}, {"refused rotation", 0, 0, 1}, {"no action", 0, 0, 0},
        {"accepted move", -1, 0, 0},        {"accepted drop", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        SetBoard(BoardFromRows(0, {"0........."}));
        Place(6, 0, 7, 10);
        EXPECT_TRUE(StepZone(match, c.dx, c.drop, c.rotate));
        EXPECT_EQ(Own().stateMarker, 2);
        EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_LOST);
    }
}

TEST_F(StepZoneTopOut, AFallingPieceInTheTopRowDoesNotTopOut) {
    const int actions[][3] = {{-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
    for (const auto& action : actions) {
        Reset();
        // The square's cells stand in board rows 0 and 1.
        Place(5, 0, 3, -1);
        EXPECT_TRUE(StepZone(match, action[0], action[1], action[2]));
        EXPECT_EQ(Own().stateMarker, 0);
        EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_PLAYING);
    }
}

TEST_F(StepZoneTopOut, NeverSetsTheResultBack) {
    SetBoard(BoardFromRows(0, {".....5...."}));
    Place(2, 0, 3, 10);
    ASSERT_TRUE(StepZone(match, 0, 0, 0));
    ASSERT_EQ(LoadOwnResult(match.sharedMatch), ZONE_LOST);

    SetBoard(EmptyBoard());
    EXPECT_TRUE(StepZone(match, 0, 1, 0));
    EXPECT_EQ(Own().stateMarker, 2);
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_LOST);
}

TEST_F(StepZoneTopOut, WritesTheResultUnderMatchLockAndReleasesIt) {
    SetBoard(BoardFromRows(0, {".........0"}));
    Place(2, 0, 3, 10);
    std::atomic<bool> returned{false};

    std::unique_lock<std::mutex> hold(match.matchLock);
    std::thread stepper([this, &returned] {
        StepZone(match, 0, 0, 0);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(returned) << "StepZone wrote the result without waiting for matchLock";
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_PLAYING);
    hold.unlock();
    stepper.join();

    EXPECT_TRUE(returned);
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_LOST);
    ASSERT_TRUE(match.matchLock.try_lock()) << "StepZone returned holding matchLock";
    match.matchLock.unlock();
}

// Nothing of a match is process-wide: a step, its draw and its top-out change the match stepped,
// and another match in the same process keeps its zones, its draws and its result.
TEST(TwoMatches, AStepChangesOnlyTheMatchItIsGiven) {
    Match stepped;
    Match other;
    for (Match* match : {&stepped, &other}) {
        InitZones(match->zones, match->pieceDraw);
        InitMatchRecords(*match);
        match->zones[0].stateMarker = STATE_PLAYING;
    }
    // A locked block in the top row: the next step tops the zone out. A spawn is due, so the step
    // also draws a piece.
    stepped.zones[0].cells[CellIndex(0, 9)] = 1;
    stepped.zones[0].pieceType = NO_PIECE;
    stepped.zones[0].spawnDue = 1;
    stepped.pieceDraw.drawCounter = 10;
    other.pieceDraw.drawCounter = 20;
    const Zone otherBefore = other.zones[0];

    EXPECT_TRUE(StepZone(stepped, 0, 0, 0));
    EXPECT_EQ(stepped.pieceDraw.drawCounter, 11);
    EXPECT_EQ(stepped.zones[0].stateMarker, STATE_TOPPED_OUT);
    EXPECT_EQ(LoadOwnResult(stepped.sharedMatch), ZONE_LOST);
    EXPECT_EQ(other.pieceDraw.drawCounter, 20);
    EXPECT_EQ(std::memcmp(&other.zones[0], &otherBefore, sizeof(Zone)), 0);
    EXPECT_EQ(LoadOwnResult(other.sharedMatch), ZONE_PLAYING);
}
