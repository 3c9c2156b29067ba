/*
 * Turns a deadline into whole milliseconds, cut off at 0 because poll takes a negative timeout as
 * no limit.
 */
#include "tests/support/Deadline.h"

int MillisecondsLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}
