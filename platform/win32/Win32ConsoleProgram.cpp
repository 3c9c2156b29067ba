// What a Windows console program (server.exe, bot.exe) holds for its whole life: the 1 ms timer
// resolution, asked for before its main runs and given back after main returns. Linked into each
// console program as an object (platform_console_program), not taken from a library, so that it is
// there whichever of the platform's calls the program makes.
#include "platform/win32/Win32TimerResolution.h"

namespace {

const TimerResolution consoleProgramResolution;

} // namespace
