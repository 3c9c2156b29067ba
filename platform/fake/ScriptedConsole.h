#pragma once
// The fake backend's platform/Console.h: writes and reads on the C standard streams, as on every
// backend (platform/common/StdioConsole.cpp), so that a failing test still shows what its program
// wrote; the pause waits for no key and only counts.

#include "platform/Console.h"

// How many times ConsolePause was called in this process.
int ScriptedConsolePauses();
