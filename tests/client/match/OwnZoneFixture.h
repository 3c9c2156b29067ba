#pragma once
// A fresh own zone in play, with fresh match records, in a match of the test's own.

#include "client/match/MatchRecords.h"
#include "tests/client/rules/BoardPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

class OwnZoneFixture : public ::testing::Test {
  protected:
    void SetUp() override { Reset(); }

    // Start state of a match that has begun: both zones and both match records as at start-up.
    void Reset() {
        InitZones(match.zones, match.pieceDraw);
        InitMatchRecords(match);
        Own().stateMarker = STATE_PLAYING;
    }

    Zone& Own() { return match.zones[0]; }

    void SetBoard(const Board& board) {
        std::copy(board.begin(), board.end(), std::begin(Own().cells));
    }

    // A falling piece at the given place; no spawn due.
    void Place(std::int32_t type, std::int32_t rotation, std::int32_t column, std::int32_t row) {
        Zone& zone = Own();
        zone.pieceType = type;
        zone.rotation = rotation;
        zone.column = column;
        zone.row = row;
        zone.spawnDue = 0;
    }

    // The state right after a lock, with `next` to spawn.
    void AwaitSpawn(std::int32_t next) {
        Own().pieceType = NO_PIECE;
        Own().spawnDue = 1;
        Own().nextType = next;
    }

    static bool SameZone(const Zone& a, const Zone& b) {
        return std::memcmp(&a, &b, sizeof(Zone)) == 0;
    }

    Match match;
};
