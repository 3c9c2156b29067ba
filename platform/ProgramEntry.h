#pragma once
// The portable programs' entry. Each backend's entry point (main on POSIX, WinMain for the Windows
// client) calls it and returns its result as the process exit status.

// The client: start-up, frame loop and shutdown; its exit status.
int ClientMain();
