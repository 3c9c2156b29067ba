// ProcessExit.h on Windows. ExitProcess, and with it the C run time's exit and _exit, stops the
// other threads where they are and then calls every loaded DLL's entry point with
// DLL_PROCESS_DETACH on the calling thread: the graphics and input DLLs then tear down state that
// the stopped main thread was using, and that can crash the ending process. TerminateProcess ends
// all threads together and calls no DLL code.
//
// Before that, every other thread of the process is suspended, and known to be (GetThreadContext
// returns only once a suspension has taken effect). Windows itself needs no such step; wine does:
// it ends the other threads of a terminating process by a signal that unwinds each one from where
// it is, which can crash a thread caught inside the graphics driver. A suspended thread runs
// nothing more.
#include "platform/ProcessExit.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>

namespace {

void SuspendAndWait(DWORD threadId) {
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, threadId);
    if (thread == nullptr) {
        return;
    }
    if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_CONTROL;
        GetThreadContext(thread, &context);
    }
    CloseHandle(thread);
}

// The snapshot is taken before any thread stops, so that no thread is stopped while it holds a
// lock that taking it needs (the heap's).
void SuspendOtherThreads() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD process = GetCurrentProcessId();
    DWORD self = GetCurrentThreadId();
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self) {
            SuspendAndWait(entry.th32ThreadID);
        }
    }
    CloseHandle(snapshot);
}

} // namespace

void EndProcessNow(int status) {
    std::fflush(stdout);
    SuspendOtherThreads();
    if (TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status))) {
        // The termination may still be under way when the call returns; this thread only waits
        // for it.
        for (;;) {
            Sleep(INFINITE);
        }
    }
    // A process may always end itself; this is only the promise of the call kept.
    std::_Exit(status);
}
