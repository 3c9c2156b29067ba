#pragma once
// Scripted implementations of platform/ProcessExit.h and platform/ProcessRestart.h, for tests of
// the program parts that end the process or hand over to a new run of it.
//
// EndProcessNow keeps the status, wakes a test that waits in ScriptedProcessEnded, and then holds
// the calling thread for the rest of the process: the call never returns, as the real one, but the
// process and its other threads go on, so that the test can look at what the program did before.
// The owner of a held thread must not join it (in the program the process would be gone); a test
// that ends the process with a thread held ends it all the same, as the fake's state is never
// destroyed. StartNewRun starts nothing: it counts the call and answers what the script says.
// Every call holds one lock, so that a program's threads may share the fake.

#include "platform/ProcessExit.h"
#include "platform/ProcessRestart.h"

#include <chrono>
#include <string>
#include <vector>

// Forgets the ended statuses and the restarts, and makes StartNewRun succeed again. Threads that
// EndProcessNow holds stay held.
void ScriptedProcessReset();

// What StartNewRun answers from now on (true after a reset).
void ScriptedNewRunStarts(bool starts);

// How many times StartNewRun was called since the reset.
int ScriptedNewRuns();

// The arguments of the last StartNewRun since the reset (none before one).
std::vector<std::string> ScriptedNewRunArguments();

// Waits at most `limit` until EndProcessNow has been called `calls` times since the reset; true
// with the status of the first call (the one the process ends with), false when they did not all
// come within the limit.
bool ScriptedProcessEnded(std::chrono::milliseconds limit, int& status, int calls = 1);
