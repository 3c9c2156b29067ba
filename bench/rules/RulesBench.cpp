#include "bench/rules/CountingAllocator.h"
#include "client/match/MatchRecords.h"
#include "client/match/StepZone.h"
#include "client/rules/ComposeBoard.h"
#include "client/rules/Zone.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {
using Cells = std::int32_t[WELL_CELLS];

// A half-full well with a gap in column 9 of each of the four bottom rows.
void FillStack(Cells& board) {
    std::fill(std::begin(board), std::end(board), EMPTY_CELL);
    for (int boardRow = 10; boardRow < WELL_ROWS; ++boardRow) {
        for (int column = 0; column < WELL_COLUMNS; ++column) {
            const bool gap = column == 9 || (boardRow < 16 && column % 3 == 0);
            if (!gap) {
                board[CellIndex(boardRow, column)] = column % PIECE_TYPES;
            }
        }
    }
}

void ReportAllocations(benchmark::State& state, std::uint64_t before) {
    const auto made = static_cast<double>(AllocationCount() - before);
    state.counters["allocs_per_iter"] =
        benchmark::Counter(made / static_cast<double>(state.iterations()));
}

// The frame loop's call: stamp the falling piece into a scratch copy of the stack.
void ComposeBoardDisplay(benchmark::State& state) {
    Cells board;
    Cells output;
    FillStack(board);
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(board);
        ComposeBoard(board, 3, 4, output, ComposeMode::DISPLAY, PieceShapes[2][1], 2);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
}
BENCHMARK(ComposeBoardDisplay);

int Blocks(const Cells& cells) {
    return static_cast<int>(std::count_if(std::begin(cells), std::end(cells),
                                          [](std::int32_t cell) { return cell != EMPTY_CELL; }));
}

// A lock in which the upright bar completes the four bottom rows, all removed in one call.
void ComposeBoardLockFourRows(benchmark::State& state) {
    Cells board;
    Cells output;
    FillStack(board);
    ComposeBoard(board, 7, 16, output, ComposeMode::LOCK, PieceShapes[6][0], 6);
    if (Blocks(output) != Blocks(board) + 4 - 4 * WELL_COLUMNS) {
        state.SkipWithError("the lock does not remove four rows");
        return;
    }
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(board);
        ComposeBoard(board, 7, 16, output, ComposeMode::LOCK, PieceShapes[6][0], 6);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
}
BENCHMARK(ComposeBoardLockFourRows);

// Key presses on a falling piece: right and left in turn, each with a fit test and the top-out
// test.
void StepZoneSideways(benchmark::State& state) {
    Match match;
    InitMatchRecords(match);
    InitZones(match.zones, match.pieceDraw);
    const std::uint64_t before = AllocationCount();
    int dx = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StepZone(match, dx, 0, 0));
        dx = -dx;
    }
    ReportAllocations(state, before);
}
BENCHMARK(StepZoneSideways);
// Shows that the counter sees the heap: one small vector per iteration counts 1.
void ReferenceOneVector(benchmark::State& state) {
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        std::vector<std::int32_t> cells(WELL_CELLS, EMPTY_CELL);
        benchmark::DoNotOptimize(cells.data());
    }
    ReportAllocations(state, before);
}
BENCHMARK(ReferenceOneVector);
} // namespace

BENCHMARK_MAIN();
