// FrameWait.h on Win32: MsgWaitForMultipleObjects on an auto-reset event, which the wake-up sets,
// and on the thread's key input (QS_KEY). A key message reaches the queue only after DirectInput's
// own hook has taken the key, so a frame that wakes on it finds the key in the keyboard's buffer.
// The wait ends on any new key message (down, up or repeat), and only on one that came since the
// thread last looked at its queue: a message the frame's pump left queued does not end it again.
#include "platform/FrameWait.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// Made at the first use from either thread; lives as long as the process.
HANDLE WakeEvent() {
    static const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return event;
}

} // namespace

FrameWaitEnd WndWaitForFrameEvent(int timeoutMs) {
    const DWORD limit = timeoutMs > 0 ? static_cast<DWORD>(timeoutMs) : 0;
    HANDLE event = WakeEvent();
    const DWORD handles = event != nullptr ? 1 : 0;
    const DWORD woke = MsgWaitForMultipleObjects(handles, &event, FALSE, limit, QS_KEY);
    if (handles == 1 && woke == WAIT_OBJECT_0) {
        return FrameWaitEnd::WOKEN;
    }
    if (woke == WAIT_OBJECT_0 + handles) {
        return FrameWaitEnd::KEY_DOWN;
    }
    if (woke == WAIT_FAILED) {
        Sleep(limit);
    }
    return FrameWaitEnd::TIME_PASSED;
}

void WndWakeFrameWait() {
    HANDLE event = WakeEvent();
    if (event != nullptr) {
        SetEvent(event);
    }
}
