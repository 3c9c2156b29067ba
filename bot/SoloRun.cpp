#include "bot/SoloRun.h"

#include "bot/BotEngine.h"
#include "bot/BotPlayer.h"
#include "bot/Strength.h"
#include "client/match/MatchRecords.h"
#include "client/rules/DrawPieceType.h"
#include "shared/ManualClock.h"
#include "shared/Protocol.h"

#include <chrono>
#include <cstdint>

namespace {

// The calendar time at which the run of `seed` starts: a day apart for each seed, as matches
// played on other days. Taken modulo 2^32 seconds, which leaves the draws' seeds as they are (they
// keep the low 32 bits of the time) and keeps every run's readings within the clock's range.
Clock::TimePoint StartOfRun(std::uint32_t seed) {
    constexpr std::uint64_t FIRST_DAY = 1700000000;
    constexpr std::uint64_t DAY = 86400;
    const std::uint64_t seconds = (FIRST_DAY + std::uint64_t{seed} * DAY) & 0xFFFFFFFFu;
    return Clock::TimePoint{} + std::chrono::seconds(static_cast<std::int64_t>(seconds));
}

} // namespace

SoloRunResult RunSolo(int level, std::uint32_t seed, double movesPerSecond, long pieceCap) {
    ManualClock clock(ManualClock::Sleeps::PASS_TIME, StartOfRun(seed));
    const Clock::TimePoint start = clock.Now();
    Match match;
    SetDrawClock(match.pieceDraw, &clock);
    InitZones(match.zones, match.pieceDraw);
    match.zones[0].speed = SERVER_SPEED;
    InitMatchRecords(match);
    BotPlayer player(SlipChance(level), seed);
    BotEngine engine(match, player, movesPerSecond, clock);
    engine.Start();
    while (LoadOwnResult(match.sharedMatch) == ZONE_PLAYING && engine.PiecesLocked() < pieceCap) {
        clock.Sleep(std::chrono::milliseconds(BOT_CYCLE_MS));
        engine.RunCycle();
    }
    SoloRunResult result;
    result.seconds = std::chrono::duration<double>(clock.Now() - start).count();
    result.piecesLocked = engine.PiecesLocked();
    result.toppedOut = LoadOwnResult(match.sharedMatch) == ZONE_LOST;
    result.decisions = player.Decisions();
    return result;
}
