#pragma once
// The playing back of a match journal: where the replay stands (its playhead in match time and the
// frames shown), how the keys move it, and what the window shows there: player 1's well on the
// left, player 2's on the right, the start banner for the match's first four seconds, the result
// banners and words once the match is decided, and lines of words between the wells that say
// what is shown and which keys do what. Pure: no clock, window or device; ReplayRun.h drives it.

#include "client/graphics/TextLayout.h"
#include "shared/ZoneInfo.h"
#include "shared/journal/JournalFormat.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// Left and Right while playing, and PageUp and PageDown always, move the playhead this far.
constexpr std::chrono::milliseconds REPLAY_SEEK_STEP{10000};
// The start banner stands for the match's first four seconds, as it did for the players.
constexpr std::chrono::milliseconds REPLAY_START_BANNER_TIME{4000};

struct ReplayState {
    JournalReading journal;
    std::chrono::milliseconds playhead{0}; // match time shown, 0 to EndTime
    std::size_t shown = 0;                 // frames played: the wells are those after them
    bool paused = false;
    MatchInfo records{{JournalBaseRecord(), JournalBaseRecord()}}; // after `shown` frames
    std::size_t recordsAfter = 0; // how many frames `records` holds
};

enum class ReplayKey {
    PAUSE,        // Space: pause, or play on
    FORWARD,      // Right: one frame on while paused, else REPLAY_SEEK_STEP on
    BACK,         // Left: one frame back while paused, else REPLAY_SEEK_STEP back
    SEEK_FORWARD, // PageDown
    SEEK_BACK,    // PageUp
    RESTART,      // Home: from the start, playing
};

// Whether the reading holds a match to show: a header read, whatever came after it. A journal
// that is foreign, of another version, unreadable, or cut or damaged inside its header, has none.
bool JournalPlayable(const JournalReading& reading);

// A replay at the start of the reading, playing.
ReplayState StartReplay(JournalReading reading);

// Where the replay ends: the end frame's time, or without one the last frame's.
std::chrono::milliseconds ReplayEndTime(const ReplayState& state);

// Moves the playhead on by `elapsed` of play while not paused (never past the end), with the
// frames shown those whose time has come.
void AdvanceReplay(ReplayState& state, std::chrono::milliseconds elapsed);

// Runs a key's action on the state.
void ApplyReplayKey(ReplayState& state, ReplayKey key);

// Who won at the playhead: RECORD_0, RECORD_1, or NONE while undecided. The match is decided
// once a shown record says its player won or lost, or once the end frame's time is reached.
JournalWinner ReplayWinnerNow(const ReplayState& state);

// The two wells to draw: records[0] player 1's with zone id 0 (left), records[1] player 2's with
// zone id 1 (right), and records[0].result ZONE_WON or ZONE_LOST once decided (ZONE_PLAYING
// before), so that the winner's banner stands over the winner's well. Brings state.records up to
// state.shown first.
MatchInfo ReplayWells(ReplayState& state);

// Whether the start banner stands: the playhead inside the match's first four seconds.
bool ReplayStartBannerShown(const ReplayState& state);

// One line of words between the wells: its text and the scene y of its bottom, centred on x 400.
struct ReplayWordLine {
    std::string text;
    float y = 0.0F;
};
using ReplayWords = std::vector<ReplayWordLine>;

// The lines of the strip between the wells at the playhead: that this is a replay, which player
// is on which side, the time, the frames shown of all ("12/345"), the winner once decided, a
// journal that was cut or damaged, and the keys. Each line at scale 1 of at most 11 glyphs, so that
// none reaches a well.
ReplayWords LayOutReplayWords(const ReplayState& state);

// The lines to draw, at scale 1, centred between the wells; they point into words, which must
// outlive them.
std::vector<TextLine> ReplayTextLines(const ReplayWords& words);

// "m:ss" of a time, rounded down to whole seconds.
std::string ReplayClockText(std::chrono::milliseconds time);
