#pragma once
// The client's pause between two frames: the main thread waits, with a time limit, for a key to go
// down or for a wake-up from another thread, so that a key press or an opponent's record is drawn
// at once instead of after the rest of a fixed pause.
//
// Implemented beside each window backend: platform/win32 (MsgWaitForMultipleObjects on the
// thread's key input and an event), platform/sdl (SDL's wait for an event, woken by an event that
// the other thread pushes) and platform/fake (scripted ends, recorded limits). None of the calls
// fails: a wait that the system refuses passes its time.

enum class FrameWaitEnd {
    TIME_PASSED, // the limit passed with neither of the others
    KEY_DOWN,    // a key went down in a window of the program
    WOKEN,       // WndWakeFrameWait was called
};

// Main thread only (the thread that made the window). Blocks at most timeoutMs milliseconds (0:
// only a look) until a key goes down in a window of the program or WndWakeFrameWait is called.
// The window messages that arrive meanwhile stay queued for WndPeekMessage. A backend may also end
// the wait on a key's release or repeat (Win32 wakes on every key message): the frame that follows
// then finds nothing new to do, which costs that frame alone. Before the first window exists the
// wait passes its time.
FrameWaitEnd WndWaitForFrameEvent(int timeoutMs);

// Any thread; never blocks. Ends the running WndWaitForFrameEvent at once. One that comes while no
// wait runs ends the next wait at once, unless the main thread's next WndPeekMessage takes it along
// (SDL), which it does only before that thread's next frame: the frame then draws what the wake-up
// announced.
void WndWakeFrameWait();
