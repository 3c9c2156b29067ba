#pragma once
// An X display of its own for each test process that opens real windows: EnsureXDisplay starts a
// private Xvfb server on a free display number, points DISPLAY at it for this process and the
// programs it runs (xdotool, import), keeps Mesa's software rasteriser on the calling thread
// (LP_NUM_THREADS=0) with no shader cache, so that Mesa starts no thread of its own, and stops the
// server when the process ends. A display shared with other tests (xvfb-run around ctest -j, or a
// desktop) would not do: their windows would overlap, take the keyboard focus from each other and
// show up in each other's screenshots.

#include <string>

// True when the private display runs (started by the first call); call before SDL opens video.
// Waits at most 10 seconds for the server to come up. The display number is one that no other X
// server on the machine holds, in any network namespace (see XvfbServer.cpp).
bool EnsureXDisplay();

// Runs a shell command with a time limit of 10 seconds and returns its standard output; empty when
// it failed or timed out.
std::string RunCommand(const std::string& command);
