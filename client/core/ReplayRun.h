#pragma once
// `client --replay FILE`: a match journal played back in the window, with no server and no
// Config.txt. Main thread only, on the run's window, device and input.
//
// Keys: Space pauses and plays on; Right and Left step one frame while paused and move 10 s while
// playing; PageDown and PageUp move 10 s; Home starts again from the beginning; Escape, like
// closing the window, ends the replay. The window says so between the wells.

#include "client/core/ClientRun.h"
#include "client/core/ReplayPlayback.h"
#include "client/core/StatusWords.h"
#include "shared/Clock.h"

#include <filesystem>
#include <string>
#include <vector>

// How the keys of one look at the keyboard end the replay or move it.
struct ReplayKeyPresses {
    bool end = false;            // Escape
    std::vector<ReplayKey> keys; // in scan-code order
};

// Reads the keyboard of input and gives the replay keys pressed since the previous look (a key
// that went down and up again between two looks counts), then keeps the state for the next look.
ReplayKeyPresses ReadReplayKeys(InputState& input);

// The failure screen of a journal with nothing to show: the file's name, the reading's reason
// cut into lines that fit, and at the foot the keys.
StatusScreen ReplayFailureScreen(const std::filesystem::path& file, const JournalReading& reading);

// The line on standard error for a journal that is not whole, or an empty one for a whole one.
std::string ReplayReadingComplaint(const std::filesystem::path& file,
                                   const JournalReading& reading);

// One frame of the replay on run.device: the wells, the banners and the words at the playhead.
void DrawReplayFrame(DeviceState& device, ReplayState& state);

// Reads the journal, opens the window and plays it back on clock until the window is closed or
// Escape is pressed. A journal that is not whole is said on standard error; one with nothing to
// show is said there and in the window (the failure screen, held as at start-up). Returns 0 after
// a replay, 1 for a journal with nothing to show or a window or device that could not be made.
int RunReplay(ClientRun& run, Clock& clock, const std::filesystem::path& file);
