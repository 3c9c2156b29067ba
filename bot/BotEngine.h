#pragma once
// The bot's own zone in play: gravity at the pace the speed byte sets, the bot's moves at its own
// pace, and the publication of the composed well into sharedMatch record 0, in the same step as
// the client's frame loop (client/match/OwnWellStep.h). Every change of the zone goes through
// StepZone.
//
// One thread runs an engine, and the same thread exchanges the records: it uses the zones[0] and
// sharedMatch of the match it is given without taking matchLock. InitZones and InitMatchRecords
// must have set them up first.

#include "bot/BotPlayer.h"
#include "client/match/Match.h"
#include "shared/Clock.h"
#include "shared/Well.h"

#include <cstdint>

class BotEngine {
  public:
    // `movesPerSecond` > 0: how many moves the bot makes per second, kept over cycles whose length
    // does not divide the move interval (up to one move per cycle). The engine plays `match`, and
    // reads time from `clock`; both must outlive it.
    BotEngine(Match& match, BotPlayer& botPlayer, double movesPerSecond, Clock& clock);

    // Readies the engine as play begins: no time gathered, the clock read, and the own zone's
    // stateMarker 0.
    void Start();

    // One cycle, with the time passed on the clock since the previous one (or since Start): the
    // gravity tick when its interval has gathered (the piece drops only while the own result is
    // ZONE_PLAYING; the record is marked changed either way), then at most one move of the bot when
    // its time has come, then the composed well published into sharedMatch record 0, marked
    // changed when it differs. The time beyond a move is kept for the next one, but never more
    // than one BOT_CYCLE_MS of it: a slow cycle brings one move, and no burst after it.
    void RunCycle();

    // Pieces locked so far, by moves and by gravity.
    long PiecesLocked() const { return piecesLocked; }

    // Moves the bot has made so far (gravity's steps not counted).
    long MovesMade() const { return movesMade; }

  private:
    void Step(int dx, int drop, int rotate);
    void CountLock();
    void RunGravity(float seconds);
    void RunMove(double seconds);
    void Publish();
    int MovesPerGravityRow() const;

    Match& match;
    BotPlayer& player;
    double moveInterval;
    Clock& clock;
    Clock::TimePoint lastCycle{};
    float gravityElapsed = 0.0f;
    double moveElapsed = 0.0;
    long piecesLocked = 0;
    long movesMade = 0;
    std::int32_t scratchWell[WELL_CELLS] = {};
};

// How long the match loop waits between two cycles: the client's frame and network pace.
constexpr int BOT_CYCLE_MS = 15;
