// ProcessRestart.h on POSIX. The child of fork in a process with other threads may call only
// async-signal-safe functions until it execs: it closes the inherited descriptors and execs,
// nothing else. A pipe that closes on exec tells the parent whether the exec happened: it reads
// the end of the pipe when it did, and the child's errno when it did not.
#include "platform/ProcessRestart.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Every descriptor from `first` up to openMax, except `keep`.
void CloseDescriptorsFrom(int first, int keep, long openMax) {
    for (long fd = first; fd < openMax; ++fd) {
        if (fd != keep) {
            ::close(static_cast<int>(fd));
        }
    }
}

[[noreturn]] void RunChild(char* path, char* const* arguments, int reportFd, long openMax) {
    CloseDescriptorsFrom(3, reportFd, openMax);
    ::execv(path, arguments);
    const int failure = errno;
    ssize_t written = ::write(reportFd, &failure, sizeof failure);
    (void)written;
    ::_exit(127);
}

} // namespace

bool StartNewRun(const std::vector<std::string>& arguments) {
    static char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return false;
    }
    path[length] = '\0';
    // Built before the fork: the child may not allocate.
    std::vector<std::string> texts = arguments;
    std::vector<char*> argv{path};
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    // Read before the fork: sysconf is not async-signal-safe.
    long openMax = ::sysconf(_SC_OPEN_MAX);
    openMax = openMax <= 0 || openMax > 65536 ? 65536 : openMax;
    const pid_t child = ::fork();
    if (child == 0) {
        RunChild(path, argv.data(), report[1], openMax);
    }
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return false;
    }
    int failure = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got > 0) {
        // The exec failed: the child has ended, and is reaped here rather than left a zombie.
        ::waitpid(child, nullptr, 0);
        return false;
    }
    return true;
}
