// The writes and reads of Console.h on the C standard streams, for both backends; each backend
// adds its own ConsolePause.
#include "platform/Console.h"

#include <cstdio>

void ConsoleWrite(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int ConsoleReadChar() {
    int c = std::getchar();
    return c == EOF ? -1 : c;
}
