#include "platform/fake/ScriptedProcess.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

struct ScriptedProcessState {
    std::mutex lock;
    std::condition_variable ended;
    std::optional<int> status; // of the first EndProcessNow since the reset
    int ends = 0;              // EndProcessNow calls since the reset
    bool newRunStarts = true;
    int newRuns = 0;
    std::vector<std::string> newRunArguments; // of the last StartNewRun
};

ScriptedProcessState& State() {
    // Never destroyed: a thread that EndProcessNow holds waits on it until the process ends.
    static auto* state = new ScriptedProcessState;
    return *state;
}

} // namespace

void ScriptedProcessReset() {
    ScriptedProcessState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    state.status.reset();
    state.ends = 0;
    state.newRunStarts = true;
    state.newRuns = 0;
    state.newRunArguments.clear();
}

void ScriptedNewRunStarts(bool starts) {
    ScriptedProcessState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    state.newRunStarts = starts;
}

int ScriptedNewRuns() {
    ScriptedProcessState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    return state.newRuns;
}

std::vector<std::string> ScriptedNewRunArguments() {
    ScriptedProcessState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    return state.newRunArguments;
}

bool ScriptedProcessEnded(std::chrono::milliseconds limit, int& status, int calls) {
    ScriptedProcessState& state = State();
    std::unique_lock<std::mutex> hold(state.lock);
    if (!state.ended.wait_for(hold, limit, [&state, calls] { return state.ends >= calls; })) {
        return false;
    }
    status = *state.status;
    return true;
}

void EndProcessNow(int status) {
    ScriptedProcessState& state = State();
    std::unique_lock<std::mutex> hold(state.lock);
    if (!state.status) {
        state.status = status;
    }
    ++state.ends;
    state.ended.notify_all();
    // The process "has ended" for this thread: it waits for a wake-up that never comes. The loop
    // only guards against spurious wake-ups; it has no end, as the call has none.
    for (;;) {
        state.ended.wait(hold);
    }
}

bool StartNewRun(const std::vector<std::string>& arguments) {
    ScriptedProcessState& state = State();
    const std::lock_guard<std::mutex> hold(state.lock);
    ++state.newRuns;
    state.newRunArguments = arguments;
    return state.newRunStarts;
}
