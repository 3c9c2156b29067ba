#include "bot/BotEngine.h"

#include "client/core/Gravity.h"
#include "client/core/MatchRecords.h"
#include "client/rules/ComposeBoard.h"
#include "client/rules/StepZone.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>

BotEngine::BotEngine(BotPlayer& botPlayer, double movesPerSecond)
    : player(botPlayer), moveInterval(1.0 / movesPerSecond) {}

void BotEngine::Start() {
    gravityElapsed = 0.0f;
    moveElapsed = 0.0;
    zones[0].stateMarker = STATE_PLAYING;
}

void BotEngine::RunCycle(float seconds) {
    RunGravity(seconds);
    RunMove(static_cast<double>(seconds));
    Publish();
}

void BotEngine::Step(int dx, int drop, int rotate) {
    StepZone(dx, drop, rotate);
    if (zones[0].pieceType == NO_PIECE) {
        ++piecesLocked;
        player.PieceLocked();
    }
}

// As the client's gravity timer: the time beyond the interval is dropped.
void BotEngine::RunGravity(float seconds) {
    gravityElapsed += seconds;
    if (static_cast<double>(gravityElapsed) < GravityInterval(zones[0].speed)) {
        return;
    }
    if (LoadOwnResult() == ZONE_PLAYING) {
        Step(0, 1, 0);
    }
    gravityElapsed = 0.0f;
    std::lock_guard<std::mutex> hold(matchLock);
    sharedMatch.records[0].changed = 1;
}

// At most one move per cycle, and no backlog: a slow cycle does not bring a burst of moves.
void BotEngine::RunMove(double seconds) {
    moveElapsed = std::min(moveElapsed + seconds, moveInterval);
    if (moveElapsed < moveInterval || LoadOwnResult() != ZONE_PLAYING) {
        return;
    }
    moveElapsed -= moveInterval;
    const Move move = player.NextMove(zones[0], MovesPerGravityRow());
    Step(move.dx, move.drop, move.rotate);
    std::lock_guard<std::mutex> hold(matchLock);
    sharedMatch.records[0].changed = 1;
}

void BotEngine::Publish() {
    const Zone& own = zones[0];
    ComposeBoard(own.cells, own.column, own.row, scratchWell, ComposeMode::DISPLAY,
                 PieceShapes[own.pieceType][own.rotation], own.pieceType);
    std::lock_guard<std::mutex> hold(matchLock);
    ZoneInfo& record = sharedMatch.records[0];
    if (!std::equal(std::begin(scratchWell), std::end(scratchWell), std::begin(record.cells))) {
        record.changed = 1;
    }
    std::copy(std::begin(scratchWell), std::end(scratchWell), std::begin(record.cells));
}

// Gravity cannot come faster than one step per cycle.
int BotEngine::MovesPerGravityRow() const {
    const double cycle = BOT_CYCLE_MS / 1000.0;
    const double interval = std::max(GravityInterval(zones[0].speed), cycle);
    return std::max(1, static_cast<int>(std::floor(interval / moveInterval)));
}
