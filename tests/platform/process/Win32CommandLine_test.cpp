// The split of a Windows command line into the client's arguments: a table of lines as the system
// hands them to a program, quoted as a new run's are, and the arguments that the C run time makes
// of them.
#include "platform/win32/Win32CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    const wchar_t* line;
    std::vector<std::wstring> arguments;
};

const SplitCase SPLIT_CASES[] = {
    {L"", {}},
    {L"client.exe", {L"client.exe"}},
    {L"client.exe   ", {L"client.exe"}},
    {L"\"C:\\Program Files\\client.exe\" --pace 15",
     {L"C:\\Program Files\\client.exe", L"--pace", L"15"}},
    {L"C:\\games\\client.exe\t--pace\t 15", {L"C:\\games\\client.exe", L"--pace", L"15"}},
    {L"client.exe \"two words\" x", {L"client.exe", L"two words", L"x"}},
    {L"client.exe \"a \\\"quoted\\\" word\"", {L"client.exe", L"a \"quoted\" word"}},
    {L"client.exe \"C:\\Program Files\\\\\"", {L"client.exe", L"C:\\Program Files\\"}},
    {L"client.exe \"back\\\\\\\"slash\"", {L"client.exe", L"back\\\"slash"}},
    {L"client.exe a\\\\b c\\", {L"client.exe", L"a\\\\b", L"c\\"}},
    {L"client.exe \"\" x", {L"client.exe", L"", L"x"}},
    {L"client.exe ab\"c d\"e", {L"client.exe", L"abc de"}},
};

TEST(SplitCommandLine, GivesTheArgumentsThatTheRunTimeGivesMain) {
    for (const SplitCase& c : SPLIT_CASES) {
        EXPECT_EQ(SplitCommandLine(c.line), c.arguments)
            << "line: " << testing::PrintToString(std::wstring(c.line));
    }
}

} // namespace
