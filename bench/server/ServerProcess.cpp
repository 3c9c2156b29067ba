/*
 * Spawns a program as a child and reads its CPU and memory figures from /proc. A failed start
 * leaves pid at -1, on which the figures answer -1 and the destructor does nothing. The child's
 * /proc entry lasts until the destructor reaps it, as nothing else here waits for it.
 */
#include "bench/server/ServerProcess.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ServerProcess::ServerProcess(const char* program)
    : ServerProcess(std::vector<std::string>{program}) {}

ServerProcess::ServerProcess(const std::vector<std::string>& command) {
    // Without a word there is no argv[0] to spawn; pid stays -1.
    if (command.empty()) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error is not redirected, so the child's messages still reach the caller's.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& word : command) {
        // The pointers borrow the storage of command's strings, which outlive the spawn call.
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    // posix_spawn takes argv[0] as a path and does not search PATH. After a failure pid may hold
    // anything, hence the reset.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

namespace {

long StatusKib(pid_t pid, const char* field) {
    if (pid <= 0) {
        return -1;
    }
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) {
        return -1;
    }
    const std::string prefix = std::string(field) + ":";
    long kib = -1;
    char line[256] = {};
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // The colon in the prefix keeps a longer field name from matching. strtol skips the
        // padding and stops at the unit: "VmRSS:   5120 kB" gives 5120.
        if (std::string(line).rfind(prefix, 0) == 0) {
            kib = std::strtol(line + prefix.size(), nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

} // namespace

long ServerProcess::ResidentKib() const {
    return StatusKib(pid, "VmRSS");
}

long ServerProcess::PeakResidentKib() const {
    return StatusKib(pid, "VmHWM");
}

ServerProcess::~ServerProcess() {
    // The guard matters: kill with -1 would signal every process the caller may signal.
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

double ServerProcess::CpuSeconds() const {
    // /proc/<pid>/stat: the command name in parentheses may hold spaces, so the fields are
    // counted from the closing parenthesis; utime and stime are fields 14 and 15.
    if (pid <= 0) {
        return -1.0;
    }
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (stat == nullptr) {
        return -1.0;
    }
    char line[1024] = {};
    bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    const std::string text = read ? line : "";
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    std::size_t at = close + 2; // field 3 starts here
    // Eleven steps, each past one space, lead from field 3 to field 14.
    for (int field = 3; field < 14 && at != std::string::npos; ++field) {
        at = text.find(' ', at);
        at = at == std::string::npos ? at : at + 1;
    }
    if (at == std::string::npos) {
        return -1.0;
    }
    std::size_t used = 0;
    // With "250 30", used is 3 and the second number starts at offset 4; 280 ticks at 100 a second
    // are 2.8 s.
    unsigned long userTicks = std::stoul(text.substr(at), &used);
    unsigned long systemTicks = std::stoul(text.substr(at + used + 1));
    return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ServerProcess::RunNanoseconds() const {
    if (pid <= 0) {
        return -1.0;
    }
    std::FILE* schedstat = std::fopen(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), "r");
    if (schedstat == nullptr) {
        return -1.0;
    }
    unsigned long long runNs = 0;
    bool read = std::fscanf(schedstat, "%llu", &runNs) == 1;
    std::fclose(schedstat);
    return read ? static_cast<double>(runNs) : -1.0;
}
