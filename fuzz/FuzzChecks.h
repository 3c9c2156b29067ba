#pragma once
// What the fuzz targets' own checks share: the failure of a check, and the wire sizes and word
// positions they check against, written out here rather than taken from the code under test.

#include <cstddef>
#include <cstdio>
#include <cstdlib>

constexpr std::size_t OPENING_BYTES = 5; // the speed byte and the start word
constexpr std::size_t RECORD_BYTES = 812;
constexpr int FIRST_CELL_WORD = 1;
constexpr int RESULT_WORD = 202;

// A broken expectation ends the run as a crash, so that libFuzzer keeps the input.
inline void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}
