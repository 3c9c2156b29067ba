#pragma once
// A program as a child process (POSIX), for the tests and the benchmarks: standard input from
// /dev/null, standard output captured through a pipe or discarded. Every wait has a time limit; the
// destructor kills and reaps a child that is still running. What the child uses while it runs
// (CPU, memory) is in ProcessFigures.h, by Pid().

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// Where the child's standard output goes: to Output() and the waits, or to /dev/null (a benchmark
// that reads none of it, and whose child must never block on a full pipe).
enum class ChildOutput { CAPTURED, DISCARDED };

class ChildProcess {
  public:
    // Starts the program given by its path, with no arguments.
    explicit ChildProcess(const char* program, ChildOutput output = ChildOutput::CAPTURED);
    // Starts command[0] (a path) with the rest as its arguments, e.g. {"/usr/bin/wine",
    // "server.exe"}; an empty command starts nothing.
    explicit ChildProcess(const std::vector<std::string>& command,
                          ChildOutput output = ChildOutput::CAPTURED);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid > 0; }
    pid_t Pid() const { return pid; }

    // Reads output until everything captured so far ends with `text`, at most timeoutMs; true
    // when it does.
    bool WaitForOutputEnding(std::string_view text, int timeoutMs);

    // Reads output until everything captured so far holds `text`, at most timeoutMs; true when it
    // does.
    bool WaitForOutputHolding(std::string_view text, int timeoutMs);

    // Everything captured so far (empty when the output is discarded) (also reads what is waiting
    // in the pipe now).
    const std::string& Output();

    // The exit status once the child has ended within timeoutMs; -1 when it has not, -2 when it
    // ended by a signal.
    int WaitForExit(int timeoutMs);

    bool IsRunning();

  private:
    // Reads what the pipe holds within timeoutMs; false at the end of the output.
    bool ReadOutput(int timeoutMs);

    pid_t pid = -1;
    int outputFd = -1;
    bool reaped = false;
    int status = 0;
    std::string output;
};
