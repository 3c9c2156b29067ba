#pragma once
// The command line of a Windows program split into its arguments, as the C run time splits it for
// main: blanks (spaces, tabs) separate arguments outside double quotes; inside, they belong to the
// argument. Backslashes are plain characters, except before a double quote, where each pair gives
// one backslash and an odd one left over makes the quote a plain character. The program's name,
// the first argument, is taken to its first blank outside quotes, with no backslash rule.
// Win32ProcessRestart.cpp quotes the arguments of a new run for these rules.

#include <string>
#include <vector>

std::vector<std::wstring> SplitCommandLine(const std::wstring& commandLine);
