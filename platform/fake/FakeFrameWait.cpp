// The fake frame wait: see FakeFrameWait.h.
#include "platform/fake/FakeFrameWait.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace {

// The lock guards every field. Wake-ups are kept twice: wakes counts each one, while pending only
// remembers that one came, so three wakes before a wait give wakes 3 but end just one wait as
// WOKEN.
struct FakeFrameWaitState {
    std::mutex lock;
    std::condition_variable woken;
    std::deque<FrameWaitEnd> script;
    std::vector<int> waits;
    int wakes = 0;
    bool pending = false;
    std::function<void(std::chrono::milliseconds, FrameWaitEnd)> passes;
};

FakeFrameWaitState& State() {
    // Never destroyed: a thread of the test may still wake while the process ends.
    static auto* state = new FakeFrameWaitState;
    return *state;
}

} // namespace

void FakeFrameWaitReset() {
    FakeFrameWaitState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    state.script.clear();
    state.waits.clear();
    state.wakes = 0;
    state.pending = false;
    state.passes = nullptr;
}

void FakeFrameWaitPasses(std::function<void(std::chrono::milliseconds, FrameWaitEnd)> hook) {
    FakeFrameWaitState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    state.passes = std::move(hook);
}

void FakeFrameWaitScript(FrameWaitEnd end) {
    FakeFrameWaitState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    state.script.push_back(end);
}

std::vector<int> FakeFrameWaits() {
    FakeFrameWaitState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    return state.waits;
}

bool FakeFrameWokenWithin(std::chrono::milliseconds limit, int count) {
    FakeFrameWaitState& state = State();
    std::unique_lock<std::mutex> hold(state.lock);
    // The count is tested before any waiting, so wakes that came earlier satisfy it at once. The
    // lock is released while waiting, which lets WndWakeFrameWait get in.
    return state.woken.wait_for(hold, limit, [&state, count] { return state.wakes >= count; });
}

namespace {

// Call with state.lock held.
FrameWaitEnd TakeEnd(FakeFrameWaitState& state, int timeoutMs) {
    state.waits.push_back(timeoutMs);
    // A pending wake-up goes first and uses up no scripted end: with TIME_PASSED queued and a wake
    // pending, this wait gives WOKEN and the next one takes the queued end.
    if (state.pending) {
        state.pending = false;
        return FrameWaitEnd::WOKEN;
    }
    if (state.script.empty()) {
        return FrameWaitEnd::TIME_PASSED;
    }
    const FrameWaitEnd end = state.script.front();
    state.script.pop_front();
    return end;
}

} // namespace

FrameWaitEnd WndWaitForFrameEvent(int timeoutMs) {
    FakeFrameWaitState& state = State();
    FrameWaitEnd end = FrameWaitEnd::TIME_PASSED;
    std::function<void(std::chrono::milliseconds, FrameWaitEnd)> passes;
    {
        const std::lock_guard<std::mutex> hold(state.lock);
        end = TakeEnd(state, timeoutMs);
        // Copied so that it can run after the lock is released; the mutex is not recursive, and a
        // hook that calls back into this fake would otherwise lock it twice.
        passes = state.passes;
    }
    if (passes) {
        passes(std::chrono::milliseconds(timeoutMs), end);
    }
    return end;
}

void WndWakeFrameWait() {
    FakeFrameWaitState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    ++state.wakes;
    state.pending = true;
    // Reaches threads blocked in FakeFrameWokenWithin; WndWaitForFrameEvent never sleeps and finds
    // the pending flag instead.
    state.woken.notify_all();
}
