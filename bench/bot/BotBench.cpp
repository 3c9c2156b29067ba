// The bot's figures: the time of one placement decision (every rotation and column of a piece
// tried and scored) on wells of a played game, and how many pieces the bot places before it tops
// out at each level, in runs of its engine without a server at the server's speed.
//
//   bot_bench [benchmark options] [--runs N (20)] [--cap PIECES (2000)]

#include "bot/BotEngine.h"
#include "bot/BotPlayer.h"
#include "bot/MovePlanner.h"
#include "bot/SoloRun.h"
#include "bot/Strength.h"
#include "client/match/MatchRecords.h"
#include "client/rules/Zone.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A half-full well with a gap in column 9 of the bottom rows and holes further up.
void FillStack(Zone& zone) {
    std::fill(std::begin(zone.cells), std::end(zone.cells), EMPTY_CELL);
    for (int boardRow = 10; boardRow < WELL_ROWS; ++boardRow) {
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            const bool gap = column == 9 || (boardRow < 16 && column % 3 == 0);
            if (!gap) {
                zone.cells[CellIndex(boardRow, column)] = column % PIECE_TYPES;
            }
        }
    }
}

// One decision for each piece type at its spawn place, on an empty and on a half-full well.
void PlacementDecision(benchmark::State& state) {
    Zone zone{};
    std::fill(std::begin(zone.cells), std::end(zone.cells), EMPTY_CELL);
    if (state.range(0) == 1) {
        FillStack(zone);
    }
    std::mt19937 random(1);
    int pieceType = 0;
    for (auto _ : state) {
        const PieceState spawn{pieceType, 0, START_COLUMN, SPAWN_ROW};
        PlacementList list = ListPlacements(zone.cells, spawn, 3, (pieceType + 3) % PIECE_TYPES);
        benchmark::DoNotOptimize(ChoosePlacement(list, SlipChance(HIGHEST_LEVEL), random));
        pieceType = (pieceType + 1) % PIECE_TYPES;
    }
}
BENCHMARK(PlacementDecision)->Arg(0)->Arg(1)->ArgNames({"half_full"});

long Median(std::vector<long> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void PrintStrength(int runs, long cap) {
    std::printf("Pieces placed before topping out, %d runs per level without a server "
                "(gravity 0.5 s, 6 moves per second, runs stop at %ld pieces):\n",
                runs, cap);
    std::printf("level  slip  median  lowest  highest  capped  median minutes\n");
    for (int level = LOWEST_LEVEL; level <= HIGHEST_LEVEL; ++level) {
        std::vector<long> pieces;
        std::vector<long> minutes;
        int capped = 0;
        for (int run = 0; run < runs; ++run) {
            const SoloRunResult result =
                RunSolo(level, static_cast<std::uint32_t>(1000 * level + run), 6.0, cap);
            pieces.push_back(result.piecesLocked);
            minutes.push_back(static_cast<long>(result.seconds / 60.0));
            capped += result.toppedOut ? 0 : 1;
        }
        std::printf("%5d  %4.1f%%  %6ld  %6ld  %7ld  %6d  %14ld\n", level,
                    100.0 * SlipChance(level), Median(pieces),
                    *std::min_element(pieces.begin(), pieces.end()),
                    *std::max_element(pieces.begin(), pieces.end()), capped, Median(minutes));
        std::fflush(stdout);
    }
}

// Whether the zone moved in the last cycle: its piece turned, stepped, dropped, locked or came.
bool Moved(const Zone& before, const Zone& after) {
    return before.pieceType != after.pieceType || before.rotation != after.rotation ||
           before.column != after.column || before.row != after.row;
}

// The moves a second that the engine makes on the real clock, in cycles paced as the match loop
// paces them, with gravity so slow (speed -128: 64.5 s) that no tick falls in the window.
double MeasurePace(double movesPerSecond, double seconds) {
    Match match;
    InitZones(match.zones, match.pieceDraw);
    match.zones[0].speed = -128;
    InitMatchRecords(match);
    BotPlayer player(SlipChance(HIGHEST_LEVEL), 7);
    Clock& clock = RealClock();
    BotEngine engine(match, player, movesPerSecond, clock);
    engine.Start();
    const Clock::TimePoint start = clock.Now();
    long moves = 0;
    while (clock.Now() - start < std::chrono::duration<double>(seconds)) {
        clock.Sleep(std::chrono::milliseconds(BOT_CYCLE_MS));
        const Zone before = match.zones[0];
        engine.RunCycle();
        moves += Moved(before, match.zones[0]) ? 1 : 0;
    }
    return static_cast<double>(moves) / std::chrono::duration<double>(clock.Now() - start).count();
}

void PrintPace(double seconds) {
    std::printf("Moves a second on the real clock (%.1f s each, %d ms cycles, no gravity tick):\n",
                seconds, BOT_CYCLE_MS);
    std::printf("asked  made\n");
    for (double asked : {2.0, 6.0, 30.0, 60.0}) {
        std::printf("%5.0f  %5.2f\n", asked, MeasurePace(asked, seconds));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    int runs = 20;
    long cap = 2000; // enough to tell the levels apart; --cap 20000 for the high levels
    std::vector<char*> rest;
    for (int index = 0; index < argc; ++index) {
        if (std::strcmp(argv[index], "--runs") == 0 && index + 1 < argc) {
            runs = std::atoi(argv[++index]);
        } else if (std::strcmp(argv[index], "--cap") == 0 && index + 1 < argc) {
            cap = std::atol(argv[++index]);
        } else {
            rest.push_back(argv[index]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintStrength(runs, cap);
    PrintPace(std::getenv("GAME_BENCH_QUICK") != nullptr ? 0.3 : 5.0);
    return 0;
}
