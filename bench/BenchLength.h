#pragma once
// How long the benchmarks run: in full, or at their shortest when the environment variable
// GAME_BENCH_QUICK is 1. scripts/bench.sh --quick sets it; the test command runs that to see that
// every benchmark still runs, whatever its figures. Read once, at the first call.

// True when the benchmarks run at their shortest.
bool BenchIsQuick();

// `full` for a whole run, `quick` for the shortest one: an iteration count, a duration, a count of
// samples.
template <class T>
T BenchLength(T full, T quick) {
    return BenchIsQuick() ? quick : full;
}
