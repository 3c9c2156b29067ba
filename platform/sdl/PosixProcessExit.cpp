// ProcessExit.h on POSIX: _exit ends every thread of the process and runs no user code.
#include "platform/ProcessExit.h"

#include <cstdio>
#include <unistd.h>

void EndProcessNow(int status) {
    std::fflush(stdout);
    _exit(status);
}
