/*
 * Checks the numbering of the well's cells and the state in which a game's records start.
 * InitZones clears both wells, sets the positions and draws four piece types through the shared
 * draw counter. One test inspects the start state, one changes records and initialises them again,
 * and one replays the C library's generator to prove the order of the draws.
 */
#include "client/rules/DrawPieceType.h"
#include "client/rules/Zone.h"
#include "tests/client/rules/BoardPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iterator>

TEST(WellCoordinates, BoardRowsCountFromTheTopCellsFromTheBottom) {
    struct Case {
        int boardRow;
        int column;
        int element;
    };
    // An element is (19 - row) * 10 + column: row 5, column 4 gives 14 * 10 + 4 = 144.
    const Case cases[] = {{0, 0, 190}, {0, 9, 199}, {19, 9, 9}, {19, 0, 0}, {5, 4, 144}};
    for (const Case& c : cases) {
        EXPECT_EQ(CellIndex(c.boardRow, c.column), c.element)
            << "row " << c.boardRow << " column " << c.column;
    }
}

TEST(InitZones, BothRecordsGetTheStartState) {
    Zone zones[ZONE_COUNT]{};
    PieceDraw draw;
    ASSERT_TRUE(InitZones(zones, draw));
    for (int record = 0; record < 2; ++record) {
        SCOPED_TRACE("record " + std::to_string(record));
        const Zone& zone = zones[record];
        EXPECT_EQ(WellPicture(zone.cells), WellPicture(EmptyBoard()));
        EXPECT_GE(zone.pieceType, 0);
        EXPECT_LE(zone.pieceType, 6);
        EXPECT_GE(zone.nextType, 0);
        EXPECT_LE(zone.nextType, 6);
        EXPECT_EQ(zone.rotation, 0);
        EXPECT_EQ(zone.column, 3);
        EXPECT_EQ(zone.row, 0);
        EXPECT_EQ(zone.stateMarker, 3);
        EXPECT_EQ(zone.speed, 0);
        EXPECT_EQ(zone.spawnDue, 0);
        // The spawn shape must be the grid of the current type in rotation 0, not that of the next
        // type.
        EXPECT_TRUE(std::equal(std::begin(zone.spawnShape), std::end(zone.spawnShape),
                               std::begin(PieceShapes[zone.pieceType][0])));
    }
}

TEST(InitZones, ResetsThePlayedRecordsInPlace) {
    Zone zones[ZONE_COUNT]{};
    PieceDraw draw;
    ASSERT_TRUE(InitZones(zones, draw));
    Zone* const first = zones;
    // These values differ from the start state, so a field that InitZones left alone would be
    // noticed.
    zones[0].cells[0] = 4;
    zones[0].spawnDue = 1;
    zones[1].row = 12;
    ASSERT_TRUE(InitZones(zones, draw));
    EXPECT_EQ(zones, first);
    EXPECT_EQ(zones[0].cells[0], EMPTY_CELL);
    EXPECT_EQ(zones[0].spawnDue, 0);
    EXPECT_EQ(zones[1].row, 0);
}

// Own current and next type first, then the second record's; all four draws seeded from one
// second unless the clock ticks over in between, in which case the order check is retried.
TEST(InitZones, DrawsFourTypesOwnRecordFirst) {
    bool sameSecond = false;
    Zone zones[ZONE_COUNT]{};
    PieceDraw pieceDraw;
    for (int attempt = 0; attempt < 3 && !sameSecond; ++attempt) {
        // From counter 0, the four draws are seeded with the time plus 0, 1, 2 and 3.
        pieceDraw.drawCounter = 0;
        const std::time_t before = std::time(nullptr);
        ASSERT_TRUE(InitZones(zones, pieceDraw));
        const std::time_t after = std::time(nullptr);
        ASSERT_EQ(pieceDraw.drawCounter, 4);
        // Equal readings before and after mean that the clock reads in between gave the same
        // second, so the seeds are known.
        sameSecond = before == after;
        if (!sameSecond) {
            continue;
        }
        const std::int32_t* const drawn[] = {&zones[0].pieceType, &zones[0].nextType,
                                             &zones[1].pieceType, &zones[1].nextType};
        for (unsigned draw = 0; draw < 4; ++draw) {
            // Replaying a draw reseeds the program-wide generator, which is harmless here because
            // InitZones has already stored its results.
            std::srand(static_cast<unsigned>(before) + draw);
            EXPECT_EQ(*drawn[draw], std::rand() % 7) << "draw " << draw;
        }
    }
    // Fails if all three attempts crossed a second, so the order check cannot be skipped
    // unnoticed.
    EXPECT_TRUE(sameSecond);
}
