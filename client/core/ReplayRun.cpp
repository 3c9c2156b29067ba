// `client --replay FILE`: see ReplayRun.h.
#include "client/core/ReplayRun.h"

#include "client/core/MessagePump.h"
#include "client/core/PreMatch.h"
#include "client/core/StatusScreens.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/RenderFrame.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/input/InputDevices.h"
#include "client/input/KeyDispatch.h"
#include "platform/FrameWait.h"
#include "platform/InputScanCodes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>

using std::chrono::milliseconds;

namespace {

// Passed to WndWaitForFrameEvent after each frame. It paces the loop and not the match: PlayBack
// moves the playhead by measured clock time, so another value leaves the replay's speed alone.
constexpr int REPLAY_FRAME_PAUSE_MS = 15;

// The first test catches a tap between two looks; the second finds a key that is down now and was
// not at the last look.
bool KeyPressed(const InputState& input, int code) {
    return input.keyWentDown[code] != 0 ||
           (input.keyState[code] != 0 && input.prevKeyState[code] == 0);
}

// The reason cut at spaces into lines of at most STATUS_LINE_MAX_CHARS, at most `room` of them.
std::vector<std::string> WrapWords(const std::string& text, std::size_t room) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size() && lines.size() < room) {
        std::size_t stop = text.find(' ', start);
        if (stop == std::string::npos) {
            stop = text.size();
        }
        // A word longer than a line keeps its first 46 characters and loses the rest, so that no
        // line can pass the limit.
        std::string word = text.substr(start, stop - start).substr(0, STATUS_LINE_MAX_CHARS);
        start = stop + 1;
        // The 1 is the joining space: after 40 characters a word of 5 still fits (46), while one
        // of 6 makes 47 and starts a new line.
        if (!line.empty() && line.size() + 1 + word.size() > STATUS_LINE_MAX_CHARS) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The loop leaves its last line unpushed. When the room ran out, that line holds the word that
    // found no place, and it is dropped with the rest of the text.
    if (!line.empty() && lines.size() < room) {
        lines.push_back(line);
    }
    return lines;
}

std::string CutToLine(std::string text) {
    if (text.size() > STATUS_LINE_MAX_CHARS) {
        text = text.substr(0, STATUS_LINE_MAX_CHARS - 3) + "...";
    }
    return text;
}

void Complain(const std::string& line) {
    if (line.empty()) {
        return;
    }
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

void ShutdownReplay(ClientRun& run) {
    ReleaseInput(run.input);
    ReleaseGraphics(run.device);
}

// Plays until the window closes or Escape; the playhead moves by the clock's whole milliseconds,
// the rest carried to the next frame.
void PlayBack(ClientRun& run, Clock& clock, ReplayState& state) {
    ReadReplayKeys(run.input); // keys already down when the window opens are no presses
    Clock::TimePoint last = clock.Now();
    DrawReplayFrame(run.device, state);
    while (PumpWaitingMessages()) {
        const ReplayKeyPresses presses = ReadReplayKeys(run.input);
        if (presses.end) {
            return;
        }
        const Clock::TimePoint now = clock.Now();
        const auto elapsed = std::chrono::duration_cast<milliseconds>(now - last);
        // Moves on by the counted milliseconds, not to now: of 16.7 ms, 16 are played and 0.7
        // stays for the next frame. Setting it to now would lose that part each time and the
        // replay would lag.
        last += elapsed;
        // Time comes before keys, so a key acts on the playhead as it stands at this frame, and
        // the drawing below already shows its effect.
        AdvanceReplay(state, elapsed);
        for (const ReplayKey key : presses.keys) {
            ApplyReplayKey(state, key);
        }
        DrawReplayFrame(run.device, state);
        WndWaitForFrameEvent(REPLAY_FRAME_PAUSE_MS);
    }
}

} // namespace

ReplayKeyPresses ReadReplayKeys(InputState& input) {
    ReadKeyboard(input);
    ReplayKeyPresses presses;
    for (int code = 0; code < KEY_COUNT; ++code) {
        if (!KeyPressed(input, code)) {
            continue;
        }
        switch (code) {
        case SCAN_ESCAPE:
            presses.end = true;
            break;
        case SCAN_SPACE:
            presses.keys.push_back(ReplayKey::PAUSE);
            break;
        case SCAN_HOME:
            presses.keys.push_back(ReplayKey::RESTART);
            break;
        case SCAN_PRIOR:
            presses.keys.push_back(ReplayKey::SEEK_BACK);
            break;
        case SCAN_LEFT:
            presses.keys.push_back(ReplayKey::BACK);
            break;
        case SCAN_RIGHT:
            presses.keys.push_back(ReplayKey::FORWARD);
            break;
        case SCAN_NEXT:
            presses.keys.push_back(ReplayKey::SEEK_FORWARD);
            break;
        default:
            break;
        }
    }
    // Must follow the loop, which still needs the earlier state; without the copy a held key would
    // count as pressed at each look.
    std::copy(std::begin(input.keyState), std::end(input.keyState), std::begin(input.prevKeyState));
    return presses;
}

StatusScreen ReplayFailureScreen(const std::filesystem::path& file, const JournalReading& reading) {
    StatusScreen screen;
    screen.title = "Cannot replay this file";
    screen.lines.push_back(CutToLine(file.filename().string()));
    // The file's name has taken one of the 5 body lines, which leaves 4 for the reason.
    for (std::string& line : WrapWords(reading.reason, STATUS_BODY_MAX_LINES - 1)) {
        screen.lines.push_back(std::move(line));
    }
    screen.foot = "Any key or closing the window ends.";
    return screen;
}

std::string ReplayReadingComplaint(const std::filesystem::path& file,
                                   const JournalReading& reading) {
    if (reading.status == JournalStatus::OK) {
        return "";
    }
    const std::string what =
        JournalPlayable(reading) ? "replaying what it holds: " : "cannot replay it: ";
    return "client: " + file.string() + ": " + what + JournalStatusText(reading);
}

void DrawReplayFrame(DeviceState& device, ReplayState& state) {
    // Goes first because it brings state.records up to the frames shown; LayOutReplayWords gets
    // the state as const and cannot do so.
    const MatchInfo wells = ReplayWells(state);
    const ReplayWords words = LayOutReplayWords(state);
    RenderWatchedFrame(device, wells, ReplayStartBannerShown(state), ReplayTextLines(words));
}

int RunReplay(ClientRun& run, Clock& clock, const std::filesystem::path& file) {
    JournalReading reading = ReadJournalFile(file);
    // Said before the window opens, so that it comes out even when no window can be made.
    Complain(ReplayReadingComplaint(file, reading));
    if (!OpenRunWindow(run)) {
        return 1;
    }
    if (!JournalPlayable(reading)) {
        // The answer is dropped: Enter ends here like any other key, as the foot of the screen
        // says.
        HoldFailureScreen(run, clock, ReplayFailureScreen(file, reading));
        ShutdownReplay(run);
        return 1;
    }
    ReplayState state = StartReplay(std::move(reading));
    PlayBack(run, clock, state);
    ShutdownReplay(run);
    return 0;
}
