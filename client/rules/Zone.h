#pragma once
// One player's game state on the client, and the start state of the client's two of them.
//
// A Zone is 224 signed 32-bit words at fixed positions. Board rows count from the top (row 0 is the
// top row, negative rows lie above the well); the grid cell at grid row j and grid column k of the
// falling piece lies at board row `row` + j and board column `column` + k.

#include "client/rules/DrawPieceType.h"
#include "client/rules/PieceShapes.h"
#include "shared/Well.h"

#include <cstddef>
#include <cstdint>

struct Zone {
    std::int32_t cells[WELL_CELLS];       // the locked stack in storage order, never the piece
    std::int32_t pieceType;               // falling piece 0..6, or NO_PIECE awaiting a spawn
    std::int32_t rotation;                // 0..3
    std::int32_t nextType;                // 0..6, the type that spawns next
    std::int32_t column;                  // left edge of the piece's 4x4 box, may be negative
    std::int32_t row;                     // top edge of the piece's 4x4 box, may be negative
    std::int32_t stateMarker;             // 3 before play, 0 during play, 2 once topped out
    std::int32_t spawnShape[SHAPE_WORDS]; // rotation-0 grid of the piece that spawned last
    std::int32_t speed;                   // speed value from the server, read by gravity
    std::int32_t spawnDue;                // 1: the next StepZone spawns a piece first
};

constexpr std::size_t ZONE_WORDS = 224;
constexpr std::size_t ZONE_WORD_BYTES = sizeof(std::int32_t);

static_assert(sizeof(Zone) == ZONE_WORDS * ZONE_WORD_BYTES, "Zone is 224 words with no padding");
static_assert(offsetof(Zone, cells) == 0 * ZONE_WORD_BYTES);
static_assert(offsetof(Zone, pieceType) == 200 * ZONE_WORD_BYTES);
static_assert(offsetof(Zone, rotation) == 201 * ZONE_WORD_BYTES);
static_assert(offsetof(Zone, nextType) == 202 * ZONE_WORD_BYTES);
static_assert(offsetof(Zone, column) == 203 * ZONE_WORD_BYTES);
static_assert(offsetof(Zone, row) == 204 * ZONE_WORD_BYTES);
static_assert(offsetof(Zone, stateMarker) == 205 * ZONE_WORD_BYTES);
static_assert(offsetof(Zone, spawnShape) == 206 * ZONE_WORD_BYTES);
static_assert(offsetof(Zone, speed) == 222 * ZONE_WORD_BYTES);
static_assert(offsetof(Zone, spawnDue) == 223 * ZONE_WORD_BYTES);

// Where the first piece of a match stands, and where every later piece spawns.
constexpr std::int32_t START_COLUMN = 3;
constexpr std::int32_t START_ROW = 0;
constexpr std::int32_t SPAWN_ROW = -2;

// stateMarker values.
constexpr std::int32_t STATE_PLAYING = 0;
constexpr std::int32_t STATE_TOPPED_OUT = 2;
constexpr std::int32_t STATE_WAITING = 3;

// The client's two zones: zones[0] is the own zone, the only one that is played; zones[1] is
// initialised the same way and not used afterwards. A match keeps them (client/match/Match.h).
constexpr int ZONE_COUNT = 2;

// Gives both zones their start state, zones[0] first: every cell EMPTY_CELL, a pieceType and
// nextType drawn through draw (four draws in all), rotation 0, column 3, row 0, stateMarker 3,
// speed 0, spawnDue 0, spawnShape the rotation-0 grid of pieceType. Cannot fail; returns true.
// Calling it again resets both zones in place.
bool InitZones(Zone (&zones)[ZONE_COUNT], PieceDraw& draw);
