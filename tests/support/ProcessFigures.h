#pragma once
// What a running process has used so far, read from /proc (Linux), for the benchmarks' figures.
// Each call reads the files afresh; a process that has ended, or a pid of 0 or less, gives -1.

#include <sys/types.h>

// User plus system CPU time in seconds, from /proc/<pid>/stat (clock ticks, usually 10 ms each).
double CpuSeconds(pid_t pid);

// Time its (single) thread has run on a CPU, in nanoseconds, from /proc/<pid>/schedstat.
double RunNanoseconds(pid_t pid);

// Resident memory now and at its peak, in KiB, from /proc/<pid>/status (VmRSS, VmHWM). A process
// started through a launcher that execs it (ip netns exec, nsenter) is that same process.
long ResidentKib(pid_t pid);
long PeakResidentKib(pid_t pid);
