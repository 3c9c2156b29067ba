// BenchLength.h: the benchmarks' length, chosen once from the environment.
#include "bench/BenchLength.h"

#include <cstdlib>
#include <cstring>

bool BenchIsQuick() {
    static const bool QUICK = [] {
        const char* value = std::getenv("GAME_BENCH_QUICK");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return QUICK;
}
