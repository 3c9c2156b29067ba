// The playing back of a match journal: see ReplayPlayback.h.
#include "client/core/ReplayPlayback.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

using std::chrono::milliseconds;

namespace {

// The middle of the strip between the wells (310 to 490).
constexpr float STRIP_CENTRE_X = 400.0F;

// Scene y of each line's bottom (y upwards). Above the banners (window rows 0 to 176): five
// lines. Beside them (rows 172 to 300): three. Under them: the keys, and the journal's state.
constexpr float ABOVE_BANNER_Y[5] = {560.0F, 526.0F, 492.0F, 458.0F, 424.0F};
// Row 0 holds PAUSED, row 1 the winner's name or NO RESULT, row 2 WINS; each keeps its height when
// the others are absent.
constexpr float BESIDE_BANNER_Y[3] = {392.0F, 358.0F, 324.0F};
// The first six lines stand 34 apart; the last lies 50 lower, which sets the journal's note off
// from the keys.
constexpr float UNDER_BANNER_Y[7] = {260.0F, 226.0F, 192.0F, 158.0F, 124.0F, 90.0F, 40.0F};

// Brings the records to `count` frames: on from where they stand, or again from the start when
// the count goes back.
void BringRecordsTo(ReplayState& state, std::size_t count) {
    const std::vector<JournalFrame>& frames = state.journal.frames;
    count = std::min(count, frames.size());
    // A record overwritten by a later frame cannot be taken back, so going from 50 frames to 49
    // rebuilds from the first frame, while going from 49 to 50 applies one frame.
    if (count < state.recordsAfter) {
        state.records = JournalRecordsAfter(frames, count);
        state.recordsAfter = count;
        return;
    }
    for (; state.recordsAfter < count; ++state.recordsAfter) {
        const JournalFrame& frame = frames[state.recordsAfter];
        // A frame of any other player would index outside the two records; it is skipped but still
        // counted in recordsAfter.
        if (frame.player == 0 || frame.player == 1) {
            state.records.records[frame.player] = frame.record;
        }
    }
}

void SeekBy(ReplayState& state, milliseconds distance) {
    const milliseconds end = ReplayEndTime(state);
    state.playhead = std::clamp(state.playhead + distance, milliseconds{0}, end);
    // Assigned outright, unlike in AdvanceReplay, so that a seek back also lowers the number of
    // frames shown.
    state.shown = JournalFramesBy(state.journal.frames, state.playhead);
}

// While paused: one frame on or back, with the playhead at that frame's time.
void StepFrames(ReplayState& state, bool forward) {
    const std::vector<JournalFrame>& frames = state.journal.frames;
    if (forward && state.shown < frames.size()) {
        ++state.shown;
    } else if (!forward && state.shown > 0) {
        --state.shown;
    } else {
        return;
    }
    // Frames may share a time: a step between two of them changes shown and leaves the playhead
    // where it was. With no frame shown the playhead is at zero.
    state.playhead = state.shown > 0 ? frames[state.shown - 1].time : milliseconds{0};
}

// The result is told from the record's own side: self is the winner to report when this record
// won, other when it lost. Any other result decides nothing.
JournalWinner WinnerByRecord(const ZoneInfo& record, JournalWinner self, JournalWinner other) {
    if (record.result == ZONE_WON) {
        return self;
    }
    if (record.result == ZONE_LOST) {
        return other;
    }
    return JournalWinner::NONE;
}

void AddLine(ReplayWords& words, std::string text, float y) {
    words.push_back(ReplayWordLine{std::move(text), y});
}

// The note under the keys on a journal that is not whole; empty for a whole one.
std::string_view JournalNote(JournalStatus status) {
    // The views returned point at string literals, so they stay valid after the call.
    switch (status) {
    case JournalStatus::TRUNCATED:
        return "File cut";
    case JournalStatus::DAMAGED:
        return "Damaged";
    case JournalStatus::NO_END:
        return "No end";
    default:
        return "";
    }
}

} // namespace

bool JournalPlayable(const JournalReading& reading) {
    switch (reading.status) {
    case JournalStatus::OK:
    case JournalStatus::NO_END:
        return true;
    case JournalStatus::TRUNCATED:
    case JournalStatus::DAMAGED:
        // Cut or damaged in its header or its first frame: nothing to show.
        return !reading.frames.empty() || reading.ended;
    default:
        return false;
    }
}

ReplayState StartReplay(JournalReading reading) {
    ReplayState state;
    state.journal = std::move(reading);
    state.shown = JournalFramesBy(state.journal.frames, milliseconds{0});
    return state;
}

// The later of the last frame's time and the recorded end's time: a last frame at 9000 ms and an
// end at 8500 ms give 9000 ms. With neither, the replay has length zero.
milliseconds ReplayEndTime(const ReplayState& state) {
    milliseconds end{0};
    if (!state.journal.frames.empty()) {
        end = state.journal.frames.back().time;
    }
    if (state.journal.ended) {
        end = std::max(end, state.journal.end.time);
    }
    return end;
}

void AdvanceReplay(ReplayState& state, milliseconds elapsed) {
    if (state.paused || elapsed <= milliseconds{0}) {
        return;
    }
    state.playhead = std::min(state.playhead + elapsed, ReplayEndTime(state));
    // The maximum keeps plain playing from ever taking back a frame already shown; only seeking,
    // stepping back and restarting lower the count.
    state.shown = std::max(state.shown, JournalFramesBy(state.journal.frames, state.playhead));
}

// FORWARD and BACK step one frame while paused and seek while playing. SEEK_FORWARD and SEEK_BACK
// seek in both states and leave the pause as it is.
void ApplyReplayKey(ReplayState& state, ReplayKey key) {
    switch (key) {
    case ReplayKey::PAUSE:
        state.paused = !state.paused;
        return;
    case ReplayKey::FORWARD:
        if (state.paused) {
            StepFrames(state, true);
        } else {
            SeekBy(state, REPLAY_SEEK_STEP);
        }
        return;
    case ReplayKey::BACK:
        if (state.paused) {
            StepFrames(state, false);
        } else {
            SeekBy(state, -REPLAY_SEEK_STEP);
        }
        return;
    case ReplayKey::SEEK_FORWARD:
        SeekBy(state, REPLAY_SEEK_STEP);
        return;
    case ReplayKey::SEEK_BACK:
        SeekBy(state, -REPLAY_SEEK_STEP);
        return;
    case ReplayKey::RESTART:
        state.paused = false;
        state.playhead = milliseconds{0};
        // Counts the frames for time zero as StartReplay does, so a restart shows the same frames
        // as a first start.
        state.shown = JournalFramesBy(state.journal.frames, state.playhead);
        return;
    }
}

// Record 0's result decides first, then record 1's with the sides swapped, so a loss in record 1
// makes RECORD_0 the winner. Works from its own rebuilt records, so it does not depend on how far
// state.records has been brought.
JournalWinner ReplayWinnerNow(const ReplayState& state) {
    const MatchInfo records = JournalRecordsAfter(state.journal.frames, state.shown);
    JournalWinner winner =
        WinnerByRecord(records.records[0], JournalWinner::RECORD_0, JournalWinner::RECORD_1);
    if (winner == JournalWinner::NONE) {
        winner =
            WinnerByRecord(records.records[1], JournalWinner::RECORD_1, JournalWinner::RECORD_0);
    }
    // The journal's own verdict counts only when both records are undecided, the playhead has
    // reached the end and every frame is shown, so it does not appear early.
    if (winner == JournalWinner::NONE && state.journal.ended &&
        state.playhead >= state.journal.end.time && state.shown >= state.journal.frames.size()) {
        winner = state.journal.end.winner;
    }
    return winner;
}

MatchInfo ReplayWells(ReplayState& state) {
    BringRecordsTo(state, state.shown);
    // The changes below go into a copy; state.records must stay as the frames left it, since
    // BringRecordsTo builds on it.
    MatchInfo wells = state.records;
    wells.records[0].zoneId = 0;
    wells.records[1].zoneId = 1;
    const JournalWinner winner = ReplayWinnerNow(state);
    // Only record 0's result is rewritten, as seen from its side: a win of record 1 becomes
    // ZONE_LOST here, and no winner yet becomes ZONE_PLAYING.
    wells.records[0].result = winner == JournalWinner::RECORD_0   ? ZONE_WON
                              : winner == JournalWinner::RECORD_1 ? ZONE_LOST
                                                                  : ZONE_PLAYING;
    return wells;
}

bool ReplayStartBannerShown(const ReplayState& state) {
    // Depends on the playhead alone, so seeking back near the start shows the banner again.
    return state.playhead < REPLAY_START_BANNER_TIME;
}

std::string ReplayClockText(milliseconds time) {
    // Whole seconds, rounded down and never negative: 125900 ms gives 125 and prints as 2:05.
    // Minutes do not roll over into hours, so 3600000 ms prints as 60:00.
    const long long seconds = std::max<long long>(0, time.count() / 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
    return text;
}

ReplayWords LayOutReplayWords(const ReplayState& state) {
    ReplayWords words;
    const bool bot = state.journal.facts.source == JournalSource::BOT;
    const std::string_view names[2] = {bot ? "BOT" : "PLAYER 1", bot ? "OPPONENT" : "PLAYER 2"};
    AddLine(words, "REPLAY", ABOVE_BANNER_Y[0]);
    AddLine(words, bot ? "< Bot" : "< Player 1", ABOVE_BANNER_Y[1]);
    AddLine(words, bot ? "Opponent >" : "Player 2 >", ABOVE_BANNER_Y[2]);
    AddLine(words, ReplayClockText(state.playhead) + "/" + ReplayClockText(ReplayEndTime(state)),
            ABOVE_BANNER_Y[3]);
    AddLine(words, std::to_string(state.shown) + "/" + std::to_string(state.journal.frames.size()),
            ABOVE_BANNER_Y[4]);
    if (state.paused) {
        AddLine(words, "PAUSED", BESIDE_BANNER_Y[0]);
    }
    const JournalWinner winner = ReplayWinnerNow(state);
    if (winner == JournalWinner::RECORD_0 || winner == JournalWinner::RECORD_1) {
        // The index picks the name for the winning record, from the pair chosen above by the
        // journal's source.
        AddLine(words, std::string(names[winner == JournalWinner::RECORD_0 ? 0 : 1]),
                BESIDE_BANNER_Y[1]);
        AddLine(words, "WINS", BESIDE_BANNER_Y[2]);
    } else if (state.journal.ended && state.playhead >= ReplayEndTime(state)) {
        // Needs a recorded end: a journal without one shows nothing here, even with the playhead
        // at its last frame.
        AddLine(words, "NO RESULT", BESIDE_BANNER_Y[1]);
    }
    AddLine(words, state.paused ? "Space plays" : "Space pause", UNDER_BANNER_Y[0]);
    // Follows the double meaning of FORWARD and BACK in ApplyReplayKey, so the hint must change
    // together with it.
    AddLine(words, state.paused ? "<- -> frame" : "<- -> 10 s", UNDER_BANNER_Y[1]);
    AddLine(words, "PgUp PgDn", UNDER_BANNER_Y[2]);
    AddLine(words, "10 s", UNDER_BANNER_Y[3]);
    AddLine(words, "Home start", UNDER_BANNER_Y[4]);
    AddLine(words, "Esc ends", UNDER_BANNER_Y[5]);
    const std::string_view note = JournalNote(state.journal.status);
    if (!note.empty()) {
        AddLine(words, std::string(note), UNDER_BANNER_Y[6]);
    }
    return words;
}

// Turns the laid-out words into drawable lines in the same order, each centred on the strip at the
// height already chosen.
std::vector<TextLine> ReplayTextLines(const ReplayWords& words) {
    std::vector<TextLine> lines;
    lines.reserve(words.size());
    for (const ReplayWordLine& word : words) {
        TextLine line;
        line.text = word.text;
        line.x = STRIP_CENTRE_X;
        line.y = word.y;
        line.scale = 1.0F;
        line.align = TextAlign::CENTRE;
        lines.push_back(line);
    }
    return lines;
}
