/*
 * Runs a program with posix_spawn and gathers its standard output through a pipe. The constructor
 * leaves the pid and the read end of the pipe, and the waits pull from that pipe through
 * ReadOutput into one growing buffer. WaitForExit is where a child that ends by itself is reaped,
 * and the reaped flag it sets tells the destructor whether there is still a process to kill.
 */
#include "tests/support/ChildProcess.h"

#include "tests/support/Deadline.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

ChildProcess::ChildProcess(const char* program, ChildOutput outputTo)
    : ChildProcess(std::vector<std::string>{program}, outputTo) {}

ChildProcess::ChildProcess(const std::vector<std::string>& command, ChildOutput outputTo) {
    int fds[2] = {-1, -1};
    // The empty test comes first, so no pipe is opened for a command that starts nothing.
    if (command.empty() || (outputTo == ChildOutput::CAPTURED && pipe(fds) != 0)) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputTo == ChildOutput::CAPTURED) {
        // The actions run in the child in the order added, so the pipe must be copied to standard
        // output before its own descriptors are closed.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (outputTo == ChildOutput::CAPTURED) {
        // The parent has to give up its write end: while any copy is open, read never reports the
        // end of the output.
        close(fds[1]);
        outputFd = fds[0];
    }
}

ChildProcess::~ChildProcess() {
    // Once reaped, the pid may belong to another process, so it must not be signalled again.
    if (pid > 0 && !reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    if (outputFd >= 0) {
        close(outputFd);
    }
}

// False means the output has ended or the read failed; a timeout gives true, so callers must check
// their own deadline.
bool ChildProcess::ReadOutput(int timeoutMs) {
    pollfd ready{outputFd, POLLIN, 0};
    if (outputFd < 0 || poll(&ready, 1, timeoutMs) <= 0) {
        return true;
    }
    char buffer[4096];
    ssize_t count = read(outputFd, buffer, sizeof buffer);
    if (count <= 0) {
        return false;
    }
    output.append(buffer, static_cast<std::size_t>(count));
    return true;
}

// The ending is tested between reads only, so text followed by more output in the same read is
// missed.
bool ChildProcess::WaitForOutputEnding(std::string_view text, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!std::string_view(output).ends_with(text) && Clock::now() < deadline) {
        if (!ReadOutput(MillisecondsLeft(deadline))) {
            break;
        }
    }
    return std::string_view(output).ends_with(text);
}

bool ChildProcess::WaitForOutputHolding(std::string_view text, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The search covers the whole buffer, as the text may arrive split over two reads.
    while (output.find(text) == std::string::npos && Clock::now() < deadline) {
        if (!ReadOutput(MillisecondsLeft(deadline))) {
            break;
        }
    }
    return output.find(text) != std::string::npos;
}

const std::string& ChildProcess::Output() {
    ReadOutput(0);
    return output;
}

int ChildProcess::WaitForExit(int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!reaped && pid > 0) {
        // With WNOHANG waitpid gives 0 while the child runs, hence the polling every 5 ms up to
        // the deadline.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
        } else if (Clock::now() >= deadline) {
            return -1;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (!reaped) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

bool ChildProcess::IsRunning() {
    // An exit status is 0 to 255 and a signal gives -2, so -1 here can only mean not ended yet.
    return pid > 0 && WaitForExit(0) == -1;
}
