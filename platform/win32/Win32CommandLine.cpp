/*
 * Splits a command line in one pass from left to right. A single position is shared by reference:
 * each helper starts where the last one stopped and leaves it at the blank that ended its word, or
 * at the end of the line. The program's name is taken first, under simpler rules than the
 * arguments after it.
 */
#include "platform/win32/Win32CommandLine.h"

#include <cstddef>

namespace {

bool IsBlank(wchar_t character) {
    return character == L' ' || character == L'\t';
}

// The program's name from `at` on: quotes only group, backslashes are plain.
std::wstring TakeProgramName(const std::wstring& line, std::size_t& at) {
    std::wstring name;
    bool quoted = false;
    for (; at < line.size() && (quoted || !IsBlank(line[at])); ++at) {
        if (line[at] == L'"') {
            quoted = !quoted;
        } else {
            name += line[at];
        }
    }
    return name;
}

// One argument from `at` on (not a blank).
std::wstring TakeArgument(const std::wstring& line, std::size_t& at) {
    std::wstring argument;
    bool quoted = false;
    while (at < line.size() && (quoted || !IsBlank(line[at]))) {
        std::size_t backslashes = 0;
        while (at < line.size() && line[at] == L'\\') {
            ++backslashes;
            ++at;
        }
        if (at < line.size() && line[at] == L'"') {
            // Three backslashes and a quote give one backslash and a plain quote; four give two
            // backslashes, and the quote opens or closes a group.
            argument.append(backslashes / 2, L'\\');
            if (backslashes % 2 == 1) {
                argument += L'"';
            } else {
                quoted = !quoted;
            }
            ++at;
            continue;
        }
        argument.append(backslashes, L'\\');
        // The blank test is repeated because the backslashes may have run up to a separator, which
        // must end the argument.
        if (at < line.size() && (quoted || !IsBlank(line[at]))) {
            argument += line[at++];
        }
    }
    return argument;
}

} // namespace

std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine) {
    std::vector<std::wstring> arguments;
    std::size_t at = 0;
    if (commandLine.empty()) {
        return arguments;
    }
    arguments.push_back(TakeProgramName(commandLine, at));
    for (;;) {
        while (at < commandLine.size() && IsBlank(commandLine[at])) {
            ++at;
        }
        // Trailing blanks add no argument, whereas a pair of quotes adds an empty one.
        if (at >= commandLine.size()) {
            return arguments;
        }
        arguments.push_back(TakeArgument(commandLine, at));
    }
}
