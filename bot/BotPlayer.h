#pragma once
// The bot's hands: for each new piece it picks a placement, then asks for one ordinary move at a
// time (a quarter turn, a sideways step or a drop) until the piece locks. It reads the zone and
// never writes it; the caller makes each move through StepZone.

#include "bot/MovePlanner.h"
#include "client/rules/Zone.h"

#include <cstdint>
#include <random>

// The arguments of one StepZone call.
struct Move {
    int dx = 0;
    int drop = 0;
    int rotate = 0;
};

class BotPlayer {
  public:
    // `slipChance` 0..1 as ChoosePlacement takes it (SlipChance of a level); `seed` seeds the
    // slips.
    BotPlayer(double slipChance, std::uint32_t seed);

    // The next move for `zone` (the own zone, during play). A zone awaiting its spawn gets a drop,
    // which spawns the piece; a new piece is planned with a look at the next one (nextType). A
    // turn or step that the rules refused
    // (the piece kept its rotation and column) makes it plan again from where the piece is; after
    // three refusals for one piece it drops the piece where it is.
    // `movesPerGravityRow` as for ListPlacements.
    Move NextMove(const Zone& zone, int movesPerGravityRow);

    // Tells that the piece has locked (by a move or by gravity): the next move plans anew.
    void PieceLocked();

    // Placement decisions made so far.
    long Decisions() const { return decisions; }

  private:
    void Plan(const Zone& zone, const PieceState& piece, int movesPerGravityRow);

    double slipChance;
    std::mt19937 random;
    bool planned = false;
    Placement target;
    bool lastWasShift = false; // the last move asked for a turn or a sideways step
    PieceState lastPiece;      // where the piece stood when that move was asked for
    int refusals = 0;
    long decisions = 0;
};

// Where the piece of `zone` stands, or would stand after the spawn that is due.
PieceState CurrentPiece(const Zone& zone);
