#pragma once
// The built server program as a child process for the benchmarks (POSIX): standard input and
// output on /dev/null. The destructor kills and reaps it.

#include <string>
#include <sys/types.h>
#include <vector>

class ServerProcess {
  public:
    explicit ServerProcess(const char* program);
    // command[0] (a path) with the rest as its arguments, e.g. "ip netns exec NAME server".
    explicit ServerProcess(const std::vector<std::string>& command);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Started() const { return pid > 0; }

    // User plus system CPU time the process has used so far, in seconds, from /proc/<pid>/stat
    // (clock ticks, usually 10 ms each); -1 when unknown.
    double CpuSeconds() const;

    // Time its (single) thread has run on a CPU, in nanoseconds, from /proc/<pid>/schedstat; -1
    // when unknown.
    double RunNanoseconds() const;

    // Resident memory now and at its peak, in KiB, from /proc/<pid>/status (VmRSS, VmHWM) of the
    // process or, when it was started through a launcher that execs it, of that same process; -1
    // when unknown.
    long ResidentKib() const;
    long PeakResidentKib() const;

  private:
    pid_t pid = -1;
};
