#include "platform/win32/Win32TimerResolution.h"

#include <windows.h>

#include <timeapi.h>

namespace {

constexpr UINT TIMER_RESOLUTION_MS = 1;

} // namespace

TimerResolution::TimerResolution() : held(timeBeginPeriod(TIMER_RESOLUTION_MS) == TIMERR_NOERROR) {}

TimerResolution::~TimerResolution() {
    // Every granted request is given back with the same period, as the system asks.
    if (held) {
        timeEndPeriod(TIMER_RESOLUTION_MS);
    }
}
