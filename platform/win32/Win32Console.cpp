// Console.h on the Windows console. Standard output stays in text mode, so each line ends in
// CR LF as other console programs' lines do, on the screen and in a redirected file alike.
#include "platform/Console.h"

#include <cstdio>
#include <cstdlib>

void ConsoleWrite(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int ConsoleReadChar() {
    int c = std::getchar();
    return c == EOF ? -1 : c;
}

void ConsolePause() {
    // The system's own command prints its prompt and waits for a key in the console; whatever the
    // server wrote before is flushed by ConsoleWrite, so the prompt follows it.
    std::fflush(stdout);
    int ignored = std::system("pause");
    (void)ignored;
}
