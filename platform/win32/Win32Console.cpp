// ConsolePause on the Windows console; the writes and reads are platform/common's. Standard output
// stays in text mode, so each line ends in CR LF as other console programs' lines do, on the
// screen and in a redirected file alike.
#include "platform/Console.h"
#include "platform/win32/Win32TimerResolution.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The console program's timer resolution: made before its main runs and given back after main
// returns.
const TimerResolution consoleProgramResolution;

} // namespace

void ConsolePause() {
    // The system's own command prints its prompt and waits for a key in the console; whatever the
    // server wrote before is flushed by ConsoleWrite, so the prompt follows it.
    std::fflush(stdout);
    int ignored = std::system("pause");
    (void)ignored;
}
