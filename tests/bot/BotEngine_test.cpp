// The bot's engine on a manual clock: the pace of its moves, over regular cycles and after a slow
// one. Gravity is set so slow (speed -128: 64.5 s) that no tick falls in any of these runs.
#include "bot/BotEngine.h"
#include "bot/BotPlayer.h"
#include "bot/Strength.h"
#include "client/match/MatchRecords.h"
#include "client/rules/Zone.h"
#include "shared/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr std::int32_t SLOWEST_SPEED = -128;

class BotEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitZones(match.zones, match.pieceDraw);
        match.zones[0].speed = SLOWEST_SPEED;
        InitMatchRecords(match);
    }

    // Cycles as the match loop runs them: a pause on the clock, then the engine's cycle.
    static void
    RunCycles(BotEngine& engine, ManualClock& clock, int cycles,
              std::chrono::milliseconds pause = std::chrono::milliseconds(BOT_CYCLE_MS)) {
        for (int cycle = 0; cycle < cycles; ++cycle) {
            clock.Sleep(pause);
            engine.RunCycle();
        }
    }

    Match match;
    ManualClock clock;
    BotPlayer player{SlipChance(HIGHEST_LEVEL), 7};
};

} // namespace

// 301 cycles of 15 ms are 4.515 s: a whole number of moves at the asked pace, however the cycle
// divides the move interval. Each count stands short of the next move by at least one cycle.
TEST_F(BotEngineTest, KeepsTheAskedPaceOverCyclesOfFifteenMilliseconds) {
    struct Case {
        double movesPerSecond;
        long moves;
    };
    const Case cases[] = {{2.0, 9}, {6.0, 27}, {30.0, 135}, {60.0, 270}};
    for (const Case& c : cases) {
        SetUp();
        BotEngine engine(match, player, c.movesPerSecond, clock);
        engine.Start();
        RunCycles(engine, clock, 301);
        EXPECT_EQ(engine.MovesMade(), c.moves) << c.movesPerSecond << " moves a second";
        EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_PLAYING)
            << c.movesPerSecond << " moves a second";
    }
}

TEST_F(BotEngineTest, ASlowCycleBringsOneMoveAndNoBurstAfterIt) {
    BotEngine engine(match, player, 6.0, clock);
    engine.Start();
    RunCycles(engine, clock, 1, 2000ms);
    EXPECT_EQ(engine.MovesMade(), 1);
    RunCycles(engine, clock, 10);
    EXPECT_EQ(engine.MovesMade(), 1) << "ten cycles of 15 ms after the slow one";
    // 15 ms kept from the slow cycle and 11 cycles since: 180 ms, past the 1/6 s of a move.
    RunCycles(engine, clock, 1);
    EXPECT_EQ(engine.MovesMade(), 2);
}

TEST_F(BotEngineTest, MakesNoMoveOnceTheMatchIsDecided) {
    BotEngine engine(match, player, 60.0, clock);
    engine.Start();
    RunCycles(engine, clock, 11); // 165 ms: 9.9 moves' time
    const long before = engine.MovesMade();
    {
        std::lock_guard<std::mutex> hold(match.matchLock);
        StoreOwnResult(match.sharedMatch, ZONE_WON);
    }
    RunCycles(engine, clock, 10);
    EXPECT_EQ(before, 9);
    EXPECT_EQ(engine.MovesMade(), 9);
}
