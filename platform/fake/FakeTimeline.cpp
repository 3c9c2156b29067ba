/*
 * Keeps one process-wide list of noted calls, in order of arrival, behind a single mutex; a reader
 * gets a copy made under the lock, which later notes or a reset leave unchanged.
 */
#include "platform/fake/FakeTimeline.h"

#include <mutex>

namespace {

std::mutex& TimelineLock() {
    static std::mutex lock;
    return lock;
}

std::vector<std::string>& Timeline() {
    static std::vector<std::string> calls;
    return calls;
}

} // namespace

void FakeTimelineNote(std::string_view call) {
    const std::lock_guard<std::mutex> hold(TimelineLock());
    Timeline().emplace_back(call);
}

std::vector<std::string> FakeTimeline() {
    const std::lock_guard<std::mutex> hold(TimelineLock());
    return Timeline();
}

void FakeTimelineReset() {
    const std::lock_guard<std::mutex> hold(TimelineLock());
    Timeline().clear();
}
