#pragma once
// The built server program as a child process for the benchmarks (POSIX): standard input and
// output on /dev/null. The destructor kills and reaps it.

#include <sys/types.h>

class ServerProcess {
  public:
    explicit ServerProcess(const char* program);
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

  private:
    pid_t pid = -1;
};
