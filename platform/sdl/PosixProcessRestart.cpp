// ProcessRestart.h on POSIX. The child of fork in a process with other threads may call only
// async-signal-safe functions until it execs: it closes the inherited descriptors and execs,
// nothing else. A pipe that closes on exec tells the parent whether the exec happened: it reads
// the end of the pipe when it did, and the child's errno when it did not.
#include "platform/ProcessRestart.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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

[[noreturn]] void RunChild(char* path, char* const* environment, int reportFd, long openMax) {
    CloseDescriptorsFrom(3, reportFd, openMax);
    char* arguments[] = {path, nullptr};
    ::execve(path, arguments, environment);
    const int failure = errno;
    ssize_t written = ::write(reportFd, &failure, sizeof failure);
    (void)written;
    ::_exit(127);
}

// This process's environment with name set to value (name null: unchanged), built before the fork,
// where the child may no longer allocate. The entries point into `added` and into environ.
std::vector<char*> EnvironmentWith(const char* name, std::string& added) {
    std::vector<char*> entries;
    const std::size_t nameLength = name == nullptr ? 0 : std::strlen(name);
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (name == nullptr || std::strncmp(*entry, name, nameLength) != 0 ||
            (*entry)[nameLength] != '=') {
            entries.push_back(*entry);
        }
    }
    if (name != nullptr) {
        entries.push_back(added.data());
    }
    entries.push_back(nullptr);
    return entries;
}

} // namespace

bool StartNewRun() {
    return StartNewRunWith(nullptr, nullptr);
}

bool StartNewRunWith(const char* name, const char* value) {
    static char path[PATH_MAX];
    std::string added = name == nullptr ? "" : std::string(name) + "=" + value;
    std::vector<char*> environment = EnvironmentWith(name, added);
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return false;
    }
    path[length] = '\0';
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    // Read before the fork: sysconf is not async-signal-safe.
    long openMax = ::sysconf(_SC_OPEN_MAX);
    openMax = openMax <= 0 || openMax > 65536 ? 65536 : openMax;
    const pid_t child = ::fork();
    if (child == 0) {
        RunChild(path, environment.data(), report[1], openMax);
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
