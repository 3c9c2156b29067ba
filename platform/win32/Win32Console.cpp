// ConsolePause on the Windows console; the writes and reads are platform/common's. Standard output
// stays in text mode, so each line ends in CR LF as other console programs' lines do, on the
// screen and in a redirected file alike.
#include "platform/Console.h"

#include <cstdio>
#include <cstdlib>

void ConsolePause() {
    // The system's own command prints its prompt and waits for a key in the console; whatever the
    // server wrote before is flushed by ConsoleWrite, so the prompt follows it.
    std::fflush(stdout);
    int ignored = std::system("pause");
    (void)ignored;
}
