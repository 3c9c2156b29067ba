#pragma once
// The portable programs' entry. Each backend's entry point (main on POSIX, WinMain for the Windows
// client) calls it and returns its result as the process exit status.

// The client: its command line (client/core/ClientOptions.h), start-up, frame loop and shutdown;
// its exit status. argv[0] is the program's name and argv[1] .. argv[argc - 1] its arguments, as
// UTF-8 text; they are read before the call returns.
int ClientMain(int argc, const char* const* argv);
