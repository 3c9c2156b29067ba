/*
 * Checks two rules that derive one side's result from the other's. ApplyServerRules changes the
 * two records of a match in place and tells whether a rule fired, while ApplyReceiverRule returns
 * the new own result from the own and the incoming one. Tables pair inputs with outcomes,
 * including values outside the known states, and a separate test checks that the other record
 * fields stay as they were.
 */
#include "shared/ResultRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(ApplyServerRules, LostRecordMakesTheOtherWinnerAndPlayerTwoWinsTheTie) {
    struct Case {
        std::int32_t player1;
        std::int32_t player2;
        std::int32_t player1After;
        std::int32_t player2After;
        bool fired;
    };
    // `fired` says that a record held ZONE_LOST, not that a value changed. With two losses, player
    // 1's rule sets player 2 to ZONE_WON, so player 2's rule finds no loss any more and player 1
    // stays lost.
    const std::vector<Case> cases = {
        {ZONE_PLAYING, ZONE_PLAYING, ZONE_PLAYING, ZONE_PLAYING, false},
        {ZONE_LOST, ZONE_PLAYING, ZONE_LOST, ZONE_WON, true},
        {ZONE_PLAYING, ZONE_LOST, ZONE_WON, ZONE_LOST, true},
        {ZONE_LOST, ZONE_LOST, ZONE_LOST, ZONE_WON, true}, // the tie: player 1's rule first
        {ZONE_LOST, ZONE_WON, ZONE_LOST, ZONE_WON, true},  // already decided: fires, no change
        {ZONE_WON, ZONE_LOST, ZONE_WON, ZONE_LOST, true},  // the same, the other way round
        {ZONE_WON, ZONE_PLAYING, ZONE_WON, ZONE_PLAYING, false},
        {ZONE_PLAYING, ZONE_WON, ZONE_PLAYING, ZONE_WON, false},
        // Values outside the three states trigger nothing, but a rule overwrites them.
        {3, -1, 3, -1, false},
        {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, false},
        {258, 0, 258, 0, false}, // 2 in the low byte only
        {7, ZONE_LOST, ZONE_WON, ZONE_LOST, true},
    };
    for (const Case& c : cases) {
        MatchInfo match{{MakeEmptyZoneInfo(0, 1, c.player1), MakeEmptyZoneInfo(0, 1, c.player2)}};
        EXPECT_EQ(ApplyServerRules(match), c.fired) << c.player1 << " " << c.player2;
        EXPECT_EQ(match.records[0].result, c.player1After) << c.player1 << " " << c.player2;
        EXPECT_EQ(match.records[1].result, c.player2After) << c.player1 << " " << c.player2;
    }
}

TEST(ApplyServerRules, TouchesNothingButTheResults) {
    MatchInfo match{{MakeEmptyZoneInfo(5, 6, ZONE_LOST), MakeEmptyZoneInfo(7, 8, ZONE_PLAYING)}};
    // One marked cell shows that the cells are not rewritten, and its neighbour, cell 41, must
    // still be empty.
    match.records[1].cells[42] = 3;
    ApplyServerRules(match);
    EXPECT_EQ(match.records[0].zoneId, 5);
    EXPECT_EQ(match.records[0].changed, 6);
    EXPECT_EQ(match.records[1].zoneId, 7);
    EXPECT_EQ(match.records[1].changed, 8);
    EXPECT_EQ(match.records[1].cells[42], 3);
    EXPECT_EQ(match.records[1].cells[41], EMPTY_CELL);
}

TEST(ApplyReceiverRule, OpponentsResultDecidesTheOwnAndPlayingNeverComesBack) {
    struct Case {
        std::int32_t own;
        std::int32_t incoming;
        std::int32_t ownAfter;
    };
    // An incoming loss or win overwrites the own result whatever it was, and other values keep it:
    // own ZONE_LOST becomes ZONE_WON on ZONE_LOST, but stays on INT32_MIN.
    const std::vector<Case> cases = {
        {ZONE_PLAYING, ZONE_PLAYING, ZONE_PLAYING},
        {ZONE_PLAYING, ZONE_LOST, ZONE_WON},
        {ZONE_PLAYING, ZONE_WON, ZONE_LOST},
        {ZONE_WON, ZONE_PLAYING, ZONE_WON},
        {ZONE_LOST, ZONE_PLAYING, ZONE_LOST},
        {ZONE_LOST, ZONE_LOST, ZONE_WON}, // a later record may still turn the outcome
        {ZONE_WON, ZONE_WON, ZONE_LOST},
        {ZONE_WON, ZONE_LOST, ZONE_WON}, // the settled results: nothing changes
        {ZONE_LOST, ZONE_WON, ZONE_LOST},
        {ZONE_PLAYING, 3, ZONE_PLAYING},
        {ZONE_WON, -1, ZONE_WON},
        {ZONE_LOST, INT32_MIN, ZONE_LOST},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyReceiverRule(c.own, c.incoming), c.ownAfter) << c.own << " " << c.incoming;
    }
}
