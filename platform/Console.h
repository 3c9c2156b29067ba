#pragma once
// The server's console: its whole user interface.
//
// ConsoleWrite and ConsoleReadChar are the C standard streams on every backend (platform/common);
// ConsolePause is the backend's own: platform/sdl (a POSIX terminal or pipe) and platform/win32
// (the Windows console).

#include <string_view>

// Writes the text to standard output and flushes it, so that the operator sees it at once also
// when standard output is a pipe or a file.
void ConsoleWrite(std::string_view text);

// Reads one character from standard input; returns it, or -1 at the end of input.
int ConsoleReadChar();

// Waits for the operator: on Windows the system's "pause" command; elsewhere it prints
// "Press any key to continue . . . " and waits for one key (a terminal) or one line (a pipe or
// file), returning at once at the end of input.
void ConsolePause();
