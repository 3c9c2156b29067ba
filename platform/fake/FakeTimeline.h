#pragma once
// One list, across the fakes, of the calls whose order between subsystems a test checks (which of
// the connection, the input devices, the graphics device and the window a shutdown ends first):
// each fake's own log keeps the order of its own calls only. The fakes note:
//   "NetShutdown", "NetClose"      a scripted connection (not a listener or datagram socket)
//   "NetCleanup"
//   "input <call>"                 every Unacquire and Release of the scripted input
//   "graphics device released"     a Release of the recording device
//   "window destroyed"             a fake window destroyed
// Thread-safe: a network thread's calls are noted as they come.

#include <string>
#include <string_view>
#include <vector>

void FakeTimelineNote(std::string_view call);

// Every call noted since the last reset, in order.
std::vector<std::string> FakeTimeline();

void FakeTimelineReset();
