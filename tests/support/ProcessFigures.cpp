/*
 * Reads a process's memory and CPU figures out of the text files under /proc. The two memory
 * functions share one line search and differ only in the field they ask for; the two time
 * functions each parse a file of their own. Nothing is kept between calls, and -1 stands for a
 * figure that could not be read.
 */
#include "tests/support/ProcessFigures.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

long StatusKib(pid_t pid, const char* field) {
    if (pid <= 0) {
        return -1;
    }
    std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (status == nullptr) {
        return -1;
    }
    // The colon makes the field name match whole, and rfind from position 0 accepts it only at the
    // start of a line. strtol then skips the blanks and stops at the unit: "VmRSS:   5120 kB"
    // gives 5120.
    const std::string prefix = std::string(field) + ":";
    long kib = -1;
    char line[256] = {};
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::string(line).rfind(prefix, 0) == 0) {
            kib = std::strtol(line + prefix.size(), nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kib;
}

} // namespace

long ResidentKib(pid_t pid) {
    return StatusKib(pid, "VmRSS");
}

long PeakResidentKib(pid_t pid) {
    return StatusKib(pid, "VmHWM");
}

double CpuSeconds(pid_t pid) {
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
    // Each round steps past one space, eleven in all, from field 3 to field 14. On a line that is
    // too short, npos ends the loop.
    for (int field = 3; field < 14 && at != std::string::npos; ++field) {
        at = text.find(' ', at);
        at = at == std::string::npos ? at : at + 1;
    }
    if (at == std::string::npos) {
        return -1.0;
    }
    std::size_t used = 0;
    unsigned long userTicks = std::stoul(text.substr(at), &used);
    unsigned long systemTicks = std::stoul(text.substr(at + used + 1));
    // For example, 250 user and 50 system ticks at 100 ticks a second give 3.0.
    return static_cast<double>(userTicks + systemTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double RunNanoseconds(pid_t pid) {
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
