#include "bot/BotEngine.h"

#include "client/match/Gravity.h"
#include "client/match/MatchRecords.h"
#include "client/match/OwnWellStep.h"
#include "client/match/StepZone.h"

#include <algorithm>
#include <chrono>
#include <cmath>

BotEngine::BotEngine(Match& playedMatch, BotPlayer& botPlayer, double movesPerSecond,
                     Clock& engineClock)
    : match(playedMatch), player(botPlayer), moveInterval(1.0 / movesPerSecond),
      clock(engineClock) {}

void BotEngine::Start() {
    gravityElapsed = 0.0f;
    moveElapsed = 0.0;
    lastCycle = clock.Now();
    match.zones[0].stateMarker = STATE_PLAYING;
}

void BotEngine::RunCycle() {
    const Clock::TimePoint now = clock.Now();
    const double seconds = std::chrono::duration<double>(now - lastCycle).count();
    lastCycle = now;
    RunGravity(static_cast<float>(seconds));
    RunMove(seconds);
    Publish();
}

void BotEngine::Step(int dx, int drop, int rotate) {
    StepZone(match, dx, drop, rotate);
    CountLock();
}

void BotEngine::CountLock() {
    if (match.zones[0].pieceType == NO_PIECE) {
        ++piecesLocked;
        player.PieceLocked();
    }
}

void BotEngine::RunGravity(float seconds) {
    const GravityTick tick = RunGravityTimer(match, gravityElapsed, seconds);
    if (tick == GravityTick::STEPPED) {
        CountLock();
    }
    if (tick != GravityTick::NONE) {
        match.sharedMatch.records[0].changed = 1;
    }
}

// At most one move per cycle. What a move leaves over counts towards the next, so that at 30 or 60
// moves a second the moves do not wait for whole cycles; but no more than one cycle's time is kept,
// so that a slow cycle brings no backlog of moves after it.
void BotEngine::RunMove(double seconds) {
    constexpr double CARRIED_LIMIT = BOT_CYCLE_MS / 1000.0;
    moveElapsed = std::min(moveElapsed + seconds, moveInterval + CARRIED_LIMIT);
    if (moveElapsed < moveInterval || LoadOwnResult(match.sharedMatch) != ZONE_PLAYING) {
        return;
    }
    moveElapsed -= moveInterval;
    ++movesMade;
    const Move move = player.NextMove(match.zones[0], MovesPerGravityRow());
    Step(move.dx, move.drop, move.rotate);
    match.sharedMatch.records[0].changed = 1;
}

void BotEngine::Publish() {
    ComposeOwnWellInto(match.zones[0], scratchWell);
    PublishOwnWellInto(scratchWell, match.sharedMatch.records[0]);
}

// Gravity cannot come faster than one step per cycle.
int BotEngine::MovesPerGravityRow() const {
    const double cycle = BOT_CYCLE_MS / 1000.0;
    const double interval = std::max(GravityInterval(match.zones[0].speed), cycle);
    return std::max(1, static_cast<int>(std::floor(interval / moveInterval)));
}
