#pragma once
// What both RenderFrame benchmarks share: the wells they draw and the per-frame statistics.

#include "shared/ZoneInfo.h"

#include <benchmark/benchmark.h>

#include <functional>

// Both records of viewMatch get full wells of every piece type, zone ids 0 and 1, and the match
// is still being played; the start banner's four seconds are over.
void FillBothWellsOfViewMatch(MatchInfo& viewMatch);

// Calls frame() once per benchmark iteration, timing each call alone, and afterBetween() after it
// outside the timing. Reports the median and the 95th percentile in microseconds per frame.
void TimeEachFrame(benchmark::State& state, const std::function<void()>& frame,
                   const std::function<void()>& afterEach);
