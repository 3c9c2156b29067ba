// run_with_display COMMAND...: runs a command on a private X display of its own (XvfbServer.h),
// for test programs that cannot start one themselves: the Windows test programs, whose Direct3D
// under wine draws with OpenGL on X. The command's output goes straight through; its exit status
// is the launcher's (127 when it cannot be started, 1 without a display). The X server ends with
// the launcher.
#include "tests/support/XvfbServer.h"

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: run_with_display COMMAND...\n");
        return 2;
    }
    if (!EnsureXDisplay()) {
        return 1;
    }
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        std::perror("run_with_display");
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
