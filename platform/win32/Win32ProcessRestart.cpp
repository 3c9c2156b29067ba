// ProcessRestart.h on Windows: CreateProcess of this module's file. No handle is inherited; a null
// working folder and environment give the new process this one's. Without handle inheritance a
// GUI program's new run gets no standard handles of this one; a console program's shares its
// console.
#include "platform/ProcessRestart.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring Widened(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// One argument quoted so that the C run time's splitting of the command line (CommandLineToArgvW's
// rules) gives it back whole: backslashes count only before a quote, where each is doubled.
void AppendQuoted(std::wstring& commandLine, const std::wstring& argument) {
    commandLine += L" \"";
    std::size_t backslashes = 0;
    for (const wchar_t character : argument) {
        if (character == L'\\') {
            ++backslashes;
            continue;
        }
        const std::size_t times = character == L'"' ? backslashes * 2 + 1 : backslashes;
        commandLine.append(times, L'\\');
        backslashes = 0;
        commandLine += character;
    }
    commandLine.append(backslashes * 2, L'\\');
    commandLine += L'"';
}

} // namespace

bool StartNewRun(const std::vector<std::string>& arguments) {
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
    for (const std::string& argument : arguments) {
        AppendQuoted(commandLine, Widened(argument));
    }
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
