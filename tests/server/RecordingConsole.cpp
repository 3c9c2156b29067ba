/*
 * Turns the relay's console calls into one text log that a test can compare or wait on. Reads
 * return 'x' at once and pauses return immediately, so the relay never blocks here.
 */
#include "tests/server/RecordingConsole.h"

#include <chrono>

RelayConsole RecordingConsole::Bind() {
    return RelayConsole{
        [this](std::string_view text) { Append(text); },
        [this] {
            Append("[read]");
            return static_cast<int>('x');
        },
        [this] { Append("[pause]"); },
    };
}

std::string RecordingConsole::Log() const {
    std::lock_guard<std::mutex> hold(lock);
    return log;
}

bool RecordingConsole::WaitUntilLogEndsWith(std::string_view text, int timeoutMs) const {
    std::unique_lock<std::mutex> hold(lock);
    // The condition is checked before waiting, so text already logged returns at once.
    return grown.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                          [&] { return std::string_view(log).ends_with(text); });
}

void RecordingConsole::Append(std::string_view text) {
    {
        std::lock_guard<std::mutex> hold(lock);
        log.append(text);
    }
    grown.notify_all();
}
