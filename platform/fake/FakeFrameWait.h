#pragma once
// The fake of platform/FrameWait.h, for tests: a wait never blocks. It ends WOKEN when a wake-up
// has come since the last wait, else as the test scripted, else TIME_PASSED; each wait's limit is
// recorded. Thread-safe: a test's network thread may wake the waits of its main thread.

#include "platform/FrameWait.h"

#include <chrono>
#include <functional>
#include <vector>

// Forgets the scripted ends, the recorded limits, the wake-ups and a pending one.
void FakeFrameWaitReset();

// Called after each wait, on the waiting thread and without the fake's lock, with the wait's limit
// and its end: a test whose clock moves by hand moves it there, as the real wait takes time. None
// after a reset.
void FakeFrameWaitPasses(
    std::function<void(std::chrono::milliseconds limit, FrameWaitEnd end)> hook);

// Queues how a wait that finds no pending wake-up ends, behind the ends already queued.
void FakeFrameWaitScript(FrameWaitEnd end);

// The limit of every wait since the reset, in milliseconds, oldest first.
std::vector<int> FakeFrameWaits();

// Waits at most `limit` until WndWakeFrameWait has been called `count` times since the reset;
// false when it was not.
bool FakeFrameWokenWithin(std::chrono::milliseconds limit, int count);
