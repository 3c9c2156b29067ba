#pragma once
// Starting a new run of the running program, for a program that hands over to a fresh copy of
// itself and then ends.
//
// Backends: platform/sdl (POSIX fork and exec of /proc/self/exe) and platform/win32
// (CreateProcess of GetModuleFileName's file).

#include <string>
#include <vector>

// Starts the program file of this process again as a new process: the program's name and then
// `arguments` as its command line (each one reaches the new run as one argument, whatever spaces
// or quotes it holds), the same working folder and environment. On POSIX standard output and error
// are handed on; no other file or socket of this process is (on Windows none at all). Does not wait
// for the new run; the two then live independently, and this process may end at once. True once the
// new process runs the program; false when it could not be started (nothing was started then). Call
// from any thread, with no lock held that the new run would need (it shares none).
bool StartNewRun(const std::vector<std::string>& arguments = {});
