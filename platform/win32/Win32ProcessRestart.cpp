// ProcessRestart.h on Windows: CreateProcess of this module's file. No handle is inherited; a null
// working folder and environment give the new process this one's. Without handle inheritance a
// GUI program's new run gets no standard handles of this one; a console program's shares its
// console.
#include "platform/ProcessRestart.h"

#include <windows.h>

#include <string>

bool StartNewRunWith(const char* name, const char* value) {
    // A null environment gives the new process this one's, with the variable as set here.
    if (name != nullptr && !SetEnvironmentVariableA(name, value)) {
        return false;
    }
    return StartNewRun();
}

bool StartNewRun() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return false;
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // The command line's first word is the program's name, quoted for a path with spaces.
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started)) {
        return false;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}
