#pragma once
// Ending the process from any thread, at once.
//
// Backends: platform/sdl (POSIX _exit) and platform/win32 (TerminateProcess).

// Flushes standard output, then ends the whole process with the status, whichever thread calls it
// and whatever the other threads are doing at that moment. Nothing else runs first: no atexit
// handler, no destructor of a static object, no stream other than standard output is flushed, and
// on Windows no DLL's detach code, which would otherwise run while the other threads stand still
// wherever they were (the main thread possibly inside a draw call). Never returns.
[[noreturn]] void EndProcessNow(int status);
