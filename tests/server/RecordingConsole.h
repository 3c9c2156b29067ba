#pragma once
// A console for the relay under test: it keeps everything written, in order, and marks each
// character read as "[read]" and each pause as "[pause]". Safe to use from the relay's thread
// while the test thread looks at it.

#include "server/MatchRelay.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>

class RecordingConsole {
  public:
    // Function objects that record into this console; it must outlive them.
    RelayConsole Bind();

    std::string Log() const;

    // Waits at most timeoutMs until the log ends with `text`; true when it did.
    bool WaitUntilLogEndsWith(std::string_view text, int timeoutMs) const;

  private:
    void Append(std::string_view text);

    mutable std::mutex lock;
    mutable std::condition_variable grown;
    std::string log;
};
