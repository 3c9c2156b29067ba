// The client's entry point on Windows: a GUI program, started by the system through WinMain.
//
// Once ClientMain has shut down in order, the process ends through EndProcessNow, not by returning:
// a return ends it with ExitProcess, whose DLL detach code and ending of the remaining threads
// (the input and graphics libraries' own) under wine now and then left the process killed rather
// than ended with the client's status. What is still held (the textures, the match records) is
// the system's to take back, as at any end of the process.
#include "platform/ProcessExit.h"
#include "platform/ProgramEntry.h"
#include "platform/win32/Win32CommandLine.h"
#include "platform/win32/Win32TimerResolution.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::string Narrowed(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    const int length = static_cast<int>(text.size());
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

// The process's command line split as the C run time splits it, in UTF-8; WinMain's own argument
// is the rest of the line in the system's code page, unsplit.
std::vector<std::string> CommandLineArguments() {
    std::vector<std::string> arguments;
    for (const std::wstring& argument : SplitCommandLine(GetCommandLineW())) {
        arguments.push_back(Narrowed(argument));
    }
    return arguments;
}

} // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*showCommand*/) {
    int status = 0;
    {
        const TimerResolution resolution;
        const std::vector<std::string> arguments = CommandLineArguments();
        std::vector<const char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(argument.c_str());
        }
        argv.push_back(nullptr);
        status = ClientMain(static_cast<int>(arguments.size()), argv.data());
    }
    EndProcessNow(status);
}
