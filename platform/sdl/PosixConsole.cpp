// ConsolePause on a POSIX terminal or pipe; the writes and reads are platform/common's.
#include "platform/Console.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// One key from a terminal: canonical mode and echo are switched off for the read and restored.
void WaitForKey() {
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        return;
    }
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char key = 0;
    ssize_t ignored = read(STDIN_FILENO, &key, 1);
    (void)ignored;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

// One line from a pipe or file; returns at once at the end of input.
void WaitForLine() {
    int c = 0;
    do {
        c = std::getchar();
    } while (c != EOF && c != '\n');
}

} // namespace

void ConsolePause() {
    ConsoleWrite("Press any key to continue . . . ");
    if (isatty(STDIN_FILENO)) {
        WaitForKey();
    } else {
        WaitForLine();
    }
    ConsoleWrite("\n");
}
