#pragma once
// The rest of a bounded wait on the real clock, for the test helpers that wait for bytes or output.

#include <chrono>

// The milliseconds left until the deadline, 0 once it has passed: the limit to give poll, select
// or the socket layer for what remains of the wait.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline);
