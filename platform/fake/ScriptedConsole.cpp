/*
 * Keeps an atomic count, so pauses from several threads all register.
 */
#include "platform/fake/ScriptedConsole.h"

#include <atomic>

namespace {

std::atomic<int> pauses{0};

} // namespace

void ConsolePause() {
    ++pauses;
}

int ScriptedConsolePauses() {
    return pauses.load();
}
