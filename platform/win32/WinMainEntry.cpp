// The client's entry point on Windows: a GUI program, started by the system through WinMain.
//
// Once ClientMain has shut down in order, the process ends through EndProcessNow, not by returning:
// a return ends it with ExitProcess, whose DLL detach code and ending of the remaining threads
// (the input and graphics libraries' own) under wine now and then left the process killed rather
// than ended with the client's status. What is still held (the textures, the match records) is
// the system's to take back, as at any end of the process.
#include "platform/ProcessExit.h"
#include "platform/ProgramEntry.h"
#include "platform/win32/Win32TimerResolution.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*showCommand*/) {
    int status = 0;
    {
        const TimerResolution resolution;
        status = ClientMain();
    }
    EndProcessNow(status);
}
