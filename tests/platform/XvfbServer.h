#pragma once
// An X display for tests that open real windows. When the process was started with DISPLAY set
// (under xvfb-run, or on a desktop), that display is used. Otherwise EnsureXDisplay starts a
// private Xvfb server on a free display number, points DISPLAY at it for this process and the
// programs it runs (xdotool, import), and stops it when the process ends.

#include <string>

// True when DISPLAY names a display, perhaps one just started; call before SDL opens video. Waits
// at most 10 seconds for a new server to come up.
bool EnsureXDisplay();

// Runs a shell command with a time limit of 10 seconds and returns its standard output; empty when
// it failed or timed out.
std::string RunCommand(const std::string& command);
