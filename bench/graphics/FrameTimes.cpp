// Shared pieces of the RenderFrame benchmarks: see FrameTimes.h.
#include "bench/graphics/FrameTimes.h"

#include <algorithm>
#include <chrono>
#include <vector>

void FillBothWellsOfViewMatch(MatchInfo& viewMatch) {
    for (int record = 0; record < 2; ++record) {
        ZoneInfo& well = viewMatch.records[record];
        // The whole record is replaced first, so the cells must be filled after it.
        well = MakeEmptyZoneInfo(record, 1, ZONE_PLAYING);
        for (int cell = 0; cell < WELL_CELLS; ++cell) {
            // The second well is shifted by one: cell 6 holds 6 in record 0 and 0 in record 1.
            well.cells[cell] = (cell + record) % 7;
        }
    }
}

void TimeEachFrame(benchmark::State& state, const std::function<void()>& frame,
                   const std::function<void()>& afterEach) {
    using Steady = std::chrono::steady_clock;
    std::vector<double> microseconds;
    for (auto _ : state) {
        Steady::time_point start = Steady::now();
        frame();
        Steady::time_point end = Steady::now();
        // Both clock readings are already taken, so the cost of pausing stays out of the sample.
        state.PauseTiming();
        microseconds.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        afterEach();
        state.ResumeTiming();
    }
    // With no samples, index 0 below would be out of bounds.
    if (microseconds.empty()) {
        return;
    }
    std::sort(microseconds.begin(), microseconds.end());
    state.counters["median_us"] = microseconds[microseconds.size() / 2];
    // Multiplying first keeps the integer division from giving 0: 600 samples read index 570, 20
    // read index 19, the slowest frame.
    state.counters["p95_us"] = microseconds[microseconds.size() * 95 / 100];
    state.counters["frames"] = static_cast<double>(microseconds.size());
}
