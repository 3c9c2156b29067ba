#include "bot/SoloRun.h"

#include "bot/BotEngine.h"
#include "bot/BotPlayer.h"
#include "bot/Strength.h"
#include "client/core/MatchRecords.h"
#include "client/rules/DrawPieceType.h"
#include "client/rules/Zone.h"
#include "shared/Protocol.h"

#include <ctime>

namespace {
// The calendar time that the run stands for, in whole seconds, for the piece draws.
std::time_t soloCalendarTime = 0;

std::time_t SoloCalendarTime() {
    return soloCalendarTime;
}
} // namespace

SoloRunResult RunSolo(int level, std::uint32_t seed, double movesPerSecond, long pieceCap) {
    // Each run starts at a calendar time of its own, a day apart, as matches played on other days.
    constexpr std::time_t FIRST_DAY = 1700000000;
    constexpr std::time_t DAY = 86400;
    const std::time_t start = FIRST_DAY + static_cast<std::time_t>(seed) * DAY;
    soloCalendarTime = start;
    SetDrawClock(SoloCalendarTime);
    InitZones();
    zones[0].speed = SERVER_SPEED;
    InitMatchRecords();
    BotPlayer player(SlipChance(level), seed);
    BotEngine engine(player, movesPerSecond);
    engine.Start();
    const float cycle = static_cast<float>(BOT_CYCLE_MS) / 1000.0f;
    SoloRunResult result;
    while (LoadOwnResult() == ZONE_PLAYING && engine.PiecesLocked() < pieceCap) {
        engine.RunCycle(cycle);
        result.seconds += static_cast<double>(cycle);
        soloCalendarTime = start + static_cast<std::time_t>(result.seconds);
    }
    SetDrawClock(nullptr);
    result.piecesLocked = engine.PiecesLocked();
    result.toppedOut = LoadOwnResult() == ZONE_LOST;
    result.decisions = player.Decisions();
    return result;
}
