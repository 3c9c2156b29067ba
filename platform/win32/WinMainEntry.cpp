// The client's entry point on Windows: a GUI program, started by the system through WinMain.
#include "platform/ProgramEntry.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*showCommand*/) {
    return ClientMain();
}
