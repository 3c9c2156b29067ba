// The playing back of a match journal: the playhead and the keys on a journal made here, journals
// that are cut, damaged or foreign as a table, and the whole replay run against the recording
// window, graphics and input fakes with a clock moved by the frame waits, its frames read back:
// the wells from the cell quads, the words from the glyph quads.
#include "client/core/ClientRun.h"
#include "client/core/ReplayPlayback.h"
#include "client/core/ReplayRun.h"
#include "platform/InputScanCodes.h"
#include "platform/fake/FakeFrameWait.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/RecordingGraphics.h"
#include "platform/fake/ScriptedInput.h"
#include "shared/ManualClock.h"
#include "shared/journal/JournalFormat.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

// A record whose first `filled` cells hold `value`, the rest empty.
ZoneInfo Record(int filled, std::int32_t value, std::int32_t result = ZONE_PLAYING) {
    // Starts from the journal's base record, so two records built here differ only in the filled
    // cells and the result. `filled` is not checked against the size of the cell array; the
    // callers stay at 4 or below.
    ZoneInfo record = JournalBaseRecord();
    for (int cell = 0; cell < filled; ++cell) {
        record.cells[cell] = value;
    }
    record.result = result;
    return record;
}

// One record frame of the journal: when it was taken, whose it is (0 for player 1, 1 for player 2)
// and what the well held.
struct Played {
    milliseconds time;
    int player;
    ZoneInfo record;
};

// The match of these tests: both players at 0 ms and 500 ms, player 1 at 12 s, and player 2 at
// 30 s, when player 2's record says it lost, which the end frame at 30 s closes.
std::vector<Played> TheMatch() {
    // Six frames in order of time. The expected counts below rest on this list: 2 frames are due
    // at 0 ms, 4 at 500 ms, 5 at 12 s and 6 at 30 s. Adding or moving a frame changes the tables
    // that follow.
    return {
        {milliseconds{0}, 0, Record(1, 1)},     {milliseconds{0}, 1, Record(1, 2)},
        {milliseconds{500}, 0, Record(2, 1)},   {milliseconds{500}, 1, Record(2, 2)},
        {milliseconds{12000}, 0, Record(3, 3)}, {milliseconds{30000}, 1, Record(4, 4, ZONE_LOST)},
    };
}

// Writes the header, the six records and then the end frame, all through one encoder and in the
// order of time. Without `withEnd` the bytes stop after the last record, as in a journal whose
// writing was broken off.
std::vector<std::uint8_t> JournalBytes(bool withEnd = true) {
    std::vector<std::uint8_t> bytes;
    JournalEncoder encoder;
    JournalFacts facts;
    facts.speed = 3;
    facts.startUnixSeconds = 1798761600;
    encoder.Header(facts, bytes);
    for (const Played& played : TheMatch()) {
        encoder.Record(played.time, played.player, played.record, bytes);
    }
    if (withEnd) {
        encoder.End(
            JournalEnd{milliseconds{30000}, JournalWinner::RECORD_0, JournalEndCause::TOP_OUT},
            bytes);
    }
    return bytes;
}

// The bytes and the reading are gone when this returns, so the callers depend on the state not
// pointing into either of them.
ReplayState TheReplay() {
    const std::vector<std::uint8_t> bytes = JournalBytes();
    return StartReplay(ReadJournal(bytes));
}

// One step of a playback case: time played, or a key.
struct Step {
    // `kind` decides which of the other two fields is read: `played` for PLAY, `key` for KEY. The
    // unused one just holds a filler value.
    enum Kind { PLAY, KEY } kind;
    milliseconds played{0};
    ReplayKey key = ReplayKey::PAUSE;
};
Step Play(int ms) {
    return Step{Step::PLAY, milliseconds{ms}, ReplayKey::PAUSE};
}
Step Press(ReplayKey key) {
    return Step{Step::KEY, milliseconds{0}, key};
}

// The state expected after the steps. `shown` counts the frames taken in so far and is not an
// index: a fresh replay already has 2, the records of both players at 0 ms.
struct PlaybackCase {
    const char* name;
    std::vector<Step> steps;
    std::size_t shown;
    int playheadMs;
    bool paused;
};

// gtest finds this by its signature and prints the case's name in a failure instead of the raw
// bytes of the struct.
void PrintTo(const PlaybackCase& c, std::ostream* out) {
    *out << c.name;
}

class Playback : public ::testing::TestWithParam<PlaybackCase> {};

TEST_P(Playback, TheKeysAndTheTimeMoveThePlayheadAndTheFramesShown) {
    const PlaybackCase& c = GetParam();
    // A fresh replay for each case, so the steps count from 0 ms, playing, with 2 frames shown.
    ReplayState state = TheReplay();
    for (const Step& step : c.steps) {
        if (step.kind == Step::PLAY) {
            AdvanceReplay(state, step.played);
        } else {
            ApplyReplayKey(state, step.key);
        }
    }
    EXPECT_EQ(state.shown, c.shown);
    EXPECT_EQ(state.playhead, milliseconds{c.playheadMs});
    EXPECT_EQ(state.paused, c.paused);
}

using K = ReplayKey;
// Playing and seeking set the playhead, and the frames due by then are shown; a single step while
// paused sets the count, and the playhead follows to the time of the last frame shown. So one step
// from the start gives 3 frames at 500 ms, with only player 1's record of that pair. Four Page
// Downs go to 10, 20, 30 and again 30 s, as the end holds them, and Page Up gives 20 s with 5
// frames.
INSTANTIATE_TEST_SUITE_P(
    Replay, Playback,
    ::testing::Values(
        PlaybackCase{"start", {}, 2, 0, false},
        PlaybackCase{"just before the second pair", {Play(499)}, 2, 499, false},
        PlaybackCase{"at the second pair", {Play(499), Play(1)}, 4, 500, false},
        PlaybackCase{"never past the end", {Play(29000), Play(5000)}, 6, 30000, false},
        PlaybackCase{"paused time does not play", {Press(K::PAUSE), Play(5000)}, 2, 0, true},
        PlaybackCase{
            "space again plays on", {Press(K::PAUSE), Press(K::PAUSE), Play(600)}, 4, 600, false},
        PlaybackCase{"a step while paused", {Press(K::PAUSE), Press(K::FORWARD)}, 3, 500, true},
        PlaybackCase{"steps to the end and no further",
                     {Press(K::PAUSE), Press(K::FORWARD), Press(K::FORWARD), Press(K::FORWARD),
                      Press(K::FORWARD), Press(K::FORWARD), Press(K::FORWARD)},
                     6,
                     30000,
                     true},
        PlaybackCase{"steps back to before the first frame",
                     {Press(K::PAUSE), Press(K::BACK), Press(K::BACK), Press(K::BACK)},
                     0,
                     0,
                     true},
        PlaybackCase{"a step back from the end",
                     {Play(30000), Press(K::PAUSE), Press(K::BACK)},
                     5,
                     12000,
                     true},
        PlaybackCase{"right while playing seeks 10 s", {Press(K::FORWARD)}, 4, 10000, false},
        PlaybackCase{"left while playing seeks back, never before 0",
                     {Play(12000), Press(K::BACK), Press(K::BACK)},
                     2,
                     0,
                     false},
        PlaybackCase{"page down and page up, paused or not",
                     {Press(K::PAUSE), Press(K::SEEK_FORWARD), Press(K::SEEK_FORWARD),
                      Press(K::SEEK_FORWARD), Press(K::SEEK_FORWARD), Press(K::SEEK_BACK)},
                     5,
                     20000,
                     true},
        PlaybackCase{"home starts again, playing",
                     {Play(30000), Press(K::PAUSE), Press(K::RESTART)},
                     2,
                     0,
                     false}),
    [](const ::testing::TestParamInfo<PlaybackCase>& param) {
        // gtest takes only letters, digits and underscores in a parameter's name, so "right while
        // playing seeks 10 s" becomes "right_while_playing_seeks_10_s". The names must still
        // differ from one another after this.
        std::string name = param.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return std::isalnum(c) == 0; }, '_');
        return name;
    });

// Copies the plain array into a vector, so that EXPECT_EQ compares the cells one by one and can
// print them.
std::vector<std::int32_t> CellsOf(const ZoneInfo& record) {
    return {std::begin(record.cells), std::end(record.cells)};
}

TEST(ReplayWells, PlayerOneLeftPlayerTwoRightAndTheWinnerOnceDecided) {
    ReplayState state = TheReplay();
    // At exactly 12 s player 1's third record is due, while player 2's well still stands at the
    // record of 500 ms.
    AdvanceReplay(state, milliseconds{12000});
    MatchInfo wells = ReplayWells(state);
    EXPECT_EQ(wells.records[0].zoneId, 0);
    EXPECT_EQ(wells.records[1].zoneId, 1);
    EXPECT_EQ(CellsOf(wells.records[0]), CellsOf(Record(3, 3)));
    EXPECT_EQ(CellsOf(wells.records[1]), CellsOf(Record(2, 2)));
    EXPECT_EQ(wells.records[0].result, ZONE_PLAYING);
    // The banner belongs to the start of the replay: a fresh state has it, the one at 12 s does
    // not.
    EXPECT_TRUE(ReplayStartBannerShown(TheReplay()));
    EXPECT_FALSE(ReplayStartBannerShown(state));

    // 12 s and 18 s make 30 s, the time of the losing record and of the end frame.
    AdvanceReplay(state, milliseconds{18000});
    wells = ReplayWells(state);
    EXPECT_EQ(CellsOf(wells.records[1]), CellsOf(Record(4, 4)));
    // Player 1's own last record still says ZONE_PLAYING, so the win is not copied from it but
    // worked out for the wells.
    EXPECT_EQ(wells.records[0].result, ZONE_WON);

    // Back again: the wells are those of the earlier moment, as played from the start.
    ApplyReplayKey(state, ReplayKey::SEEK_BACK);
    // Two seeks of 10 s take the playhead from 30 s to 10 s, where the pair of 500 ms is the
    // latest. The win must be gone again too, which the last check of this test looks at.
    ApplyReplayKey(state, ReplayKey::SEEK_BACK);
    wells = ReplayWells(state);
    EXPECT_EQ(state.playhead, milliseconds{10000});
    EXPECT_EQ(CellsOf(wells.records[0]), CellsOf(Record(2, 1)));
    EXPECT_EQ(CellsOf(wells.records[1]), CellsOf(Record(2, 2)));
    EXPECT_EQ(wells.records[0].result, ZONE_PLAYING);
}

std::vector<std::string> TextsOf(const ReplayWords& words) {
    std::vector<std::string> texts;
    for (const ReplayWordLine& line : words) {
        texts.push_back(line.text);
    }
    return texts;
}

TEST(ReplayWords, SayWhoIsWhereTheTimeTheKeysAndTheWinner) {
    ReplayState state = TheReplay();
    // The clock words show whole seconds, so 12345 ms reads 0:12, and 5/6 counts the frames shown
    // by then.
    AdvanceReplay(state, milliseconds{12345});
    EXPECT_EQ(TextsOf(LayOutReplayWords(state)),
              (std::vector<std::string>{"REPLAY", "< Player 1", "Player 2 >", "0:12/0:30", "5/6",
                                        "Space pause", "<- -> 10 s", "PgUp PgDn", "10 s",
                                        "Home start", "Esc ends"}));
    // This asks for 32345 ms in all; the playhead stops at the journal's 30 s, and the words read
    // 0:30/0:30.
    AdvanceReplay(state, milliseconds{20000});
    // Pausing changes what the arrow keys do, so their line changes from "10 s" to "frame" along
    // with the line for Space.
    ApplyReplayKey(state, ReplayKey::PAUSE);
    EXPECT_EQ(TextsOf(LayOutReplayWords(state)),
              (std::vector<std::string>{"REPLAY", "< Player 1", "Player 2 >", "0:30/0:30", "6/6",
                                        "PAUSED", "PLAYER 1", "WINS", "Space plays", "<- -> frame",
                                        "PgUp PgDn", "10 s", "Home start", "Esc ends"}));
    for (const ReplayWordLine& line : LayOutReplayWords(state)) {
        // A glyph is 16 wide, so 11 characters take 176. "Space plays" and "<- -> frame" use the
        // whole of that; a longer text fails here.
        EXPECT_LE(line.text.size(), 11U) << line.text;
    }
}

// Journals as a program may meet them.
struct FileCase {
    const char* name;
    // A function rather than the bytes themselves, so that a journal is made when its test runs
    // and not when the table is set up.
    std::function<std::vector<std::uint8_t>()> bytes;
    bool playable;
    std::size_t frames;
    std::string note; // the words under the keys, empty for none
};

void PrintTo(const FileCase& c, std::ostream* out) {
    *out << c.name;
}

class DamagedFiles : public ::testing::TestWithParam<FileCase> {};

// Follows one file through reading, the complaint and what the player sees. A file can be faulty
// and still playable, so the status and `playable` are checked apart: the complaint depends on the
// status, the failure screen on whether there is something to play.
TEST_P(DamagedFiles, PlayWhatTheyHoldOrHaveNothingToShow) {
    const FileCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = c.bytes();
    const JournalReading reading = ReadJournal(bytes);
    EXPECT_EQ(JournalPlayable(reading), c.playable) << JournalStatusText(reading);
    EXPECT_EQ(reading.frames.size(), c.frames);
    const std::string complaint = ReplayReadingComplaint("m.journal", reading);
    if (reading.status == JournalStatus::OK) {
        EXPECT_EQ(complaint, "");
    } else {
        // Only the opening of the complaint is compared, as the reason after it differs from case
        // to case. It tells a replay of what was saved from a refusal.
        const std::string start = c.playable ? "client: m.journal: replaying what it holds: "
                                             : "client: m.journal: cannot replay it: ";
        EXPECT_EQ(complaint.substr(0, start.size()), start) << complaint;
    }
    // Files with nothing to play end here and do not reach StartReplay. Their screen names the
    // file without its folder and keeps its lines within the limit of a status line.
    if (!c.playable) {
        const StatusScreen screen = ReplayFailureScreen("folder/m.journal", reading);
        EXPECT_EQ(screen.title, "Cannot replay this file");
        ASSERT_GE(screen.lines.size(), 2U);
        EXPECT_EQ(screen.lines[0], "m.journal");
        for (const std::string& line : screen.lines) {
            EXPECT_LE(line.size(), STATUS_LINE_MAX_CHARS) << line;
        }
        return;
    }
    const ReplayState state = StartReplay(reading);
    const ReplayWords words = LayOutReplayWords(state);
    // The note stands as the last line, after "Esc ends". With no note expected, "Esc ends" itself
    // has to be last, so a stray note on a whole journal fails too.
    const bool noted = !words.empty() && words.back().text == c.note;
    EXPECT_TRUE(c.note.empty() ? words.back().text == "Esc ends" : noted) << words.back().text;
}

// Flips one bit in a copy. `fromEnd` counts from 1, the last byte: 3 means the third from the end.
// Both 0 and a number above the size would index outside the vector.
std::vector<std::uint8_t> Flipped(std::vector<std::uint8_t> bytes, std::size_t fromEnd) {
    bytes[bytes.size() - fromEnd] ^= 0x40;
    return bytes;
}

// `cut` may not exceed the size, or the unsigned subtraction wraps round to a huge length.
std::vector<std::uint8_t> CutBy(std::vector<std::uint8_t> bytes, std::size_t cut) {
    bytes.resize(bytes.size() - cut);
    return bytes;
}

// What counts is where the damage lies. In the end frame it leaves all six records playable, with
// a note; in the first frame it leaves none, even though the frames after it are unchanged. A
// missing end frame costs no record either.
INSTANTIATE_TEST_SUITE_P(
    Replay, DamagedFiles,
    ::testing::Values(
        FileCase{"whole", [] { return JournalBytes(); }, true, 6, ""},
        FileCase{"cut_inside_the_end_frame", [] { return CutBy(JournalBytes(), 2); }, true, 6,
                 "File cut"},
        FileCase{"no_end_frame", [] { return JournalBytes(false); }, true, 6, "No end"},
        FileCase{"damaged_in_its_end_frame", [] { return Flipped(JournalBytes(), 3); }, true, 6,
                 "Damaged"},
        FileCase{"cut_inside_the_header",
                 [] {
                     std::vector<std::uint8_t> bytes = JournalBytes();
                     bytes.resize(12);
                     return bytes;
                 },
                 false, 0, ""},
        FileCase{"damaged_in_its_first_frame",
                 [] {
                     std::vector<std::uint8_t> bytes = JournalBytes();
                     // Six bytes past the header lies inside the first frame; the header itself
                     // stays as written.
                     bytes[JOURNAL_HEADER_BYTES + 6] ^= 0x40;
                     return bytes;
                 },
                 false, 0, ""},
        FileCase{"foreign", [] { return std::vector<std::uint8_t>(64, 'x'); }, false, 0, ""},
        FileCase{"empty", [] { return std::vector<std::uint8_t>{}; }, false, 0, ""},
        FileCase{"another_version",
                 [] {
                     std::vector<std::uint8_t> bytes = JournalBytes();
                     // Only byte 8 changes and the rest of the journal stays whole, yet nothing of
                     // it may be played.
                     bytes[8] = 2;
                     return bytes;
                 },
                 false, 0, ""}),
    [](const ::testing::TestParamInfo<FileCase>& param) { return std::string(param.param.name); });

// One presented frame as drawn: the cells of the left and the right well by their quads (30 x 30,
// placed by the world matrix: from (5, 5) on the left, from (495, 5) on the right), and the lines
// of words by their glyph quads (16 x 32, at their own place), top line first.
struct DrawnFrame {
    // A cell for which no quad was drawn keeps 255. The comparisons with CellsOf a record
    // therefore need 255 in that record's empty cells as well.
    std::array<std::vector<std::int32_t>, 2> wells{std::vector<std::int32_t>(WELL_CELLS, 255),
                                                   std::vector<std::int32_t>(WELL_CELLS, 255)};
    std::vector<std::string> lines;
};

// The outer map is sorted downwards by y, which grows upwards on the screen, so the top line comes
// first; the inner map runs from left to right. Texts at the same height come out as one line.
std::vector<std::string> LinesOf(const std::map<float, std::map<float, char>, std::greater<>>& g) {
    std::vector<std::string> lines;
    for (const auto& [y, glyphs] : g) {
        std::string line;
        float next = glyphs.begin()->first;
        for (const auto& [x, character] : glyphs) {
            // Fills gaps with spaces, 16 to a character, with half a character of slack for
            // rounding. With glyphs at 0 and 32, `next` is 16 after the first: 24 is below 32, so
            // one space is added and `next` becomes 32, where the second glyph goes.
            for (; next + 8.0F < x; next += 16.0F) {
                line += ' ';
            }
            line += character;
            next = x + 16.0F;
        }
        lines.push_back(line);
    }
    return lines;
}

// Walks the recorded calls in order, keeping the current world offset as the device would, and
// gathers quads into one frame until a PRESENT closes it. Quads after the last PRESENT belong to
// no frame and are left out.
std::vector<DrawnFrame> DrawnFrames() {
    std::vector<DrawnFrame> frames;
    DrawnFrame frame;
    std::map<float, std::map<float, char>, std::greater<>> glyphs;
    float worldX = 0.0F;
    float worldY = 0.0F;
    for (const GfxCall& call : FakeGfxCalls()) {
        if (call.kind == GfxCallKind::SET_TRANSFORM && !call.args.empty() &&
            call.args[0] == static_cast<std::uint32_t>(GfxTransformState::TS_WORLD)) {
            // The matrix's fourth row holds the translation. It stays in force until the next
            // world transform, also across a PRESENT, so it is not reset with the frame.
            worldX = call.matrix._41;
            worldY = call.matrix._42;
        }
        if (call.kind == GfxCallKind::PRESENT) {
            frame.lines = LinesOf(glyphs);
            frames.push_back(frame);
            frame = DrawnFrame{};
            // Without this the words of one frame would turn up in the next as well.
            glyphs.clear();
        }
        // A quad is 20 floats: four corners of x, y, z, u and v. Corner 0 is bottom left, corner 1
        // bottom right and corner 2 top left, which gives the indexes below: 5 is the second
        // corner's x, 11 the third corner's y.
        if (call.kind != GfxCallKind::DRAW_PRIMITIVE_UP || call.vertices.size() != 20) {
            continue;
        }
        const float width = call.vertices[5] - call.vertices[0];
        const float height = call.vertices[11] - call.vertices[1];
        const float left = call.vertices[0] + worldX;
        const float bottom = call.vertices[1] + worldY;
        // The size alone tells a cell from a glyph. Quads of other sizes, such as backgrounds,
        // match neither branch and are passed over.
        if (width == 30.0F && height == 30.0F) {
            const std::size_t well = left >= 490.0F ? 1 : 0;
            const float wellLeft = well == 1 ? 495.0F : 5.0F;
            const auto column = static_cast<std::size_t>(std::lround((left - wellLeft) / 30.0F));
            // Row 0 is the lowest. A quad at (65, 35) is column 2 and row 1 of the left well, so
            // cell WELL_COLUMNS + 2.
            const auto row = static_cast<std::size_t>(std::lround((bottom - 5.0F) / 30.0F));
            // The texture has eight pictures side by side and the quad's left u picks one: 0.375
            // gives the value 3.
            const int value = static_cast<int>(std::lround(call.vertices[3] * 8.0F));
            frame.wells[well][row * WELL_COLUMNS + column] = value;
        } else if (width == 16.0F && height == 32.0F) {
            // The glyph sheet has 16 columns and 8 rows and starts at the space, character 32. The
            // top left corner's u of 0.0625 and v of 0.25 mean column 1 and row 2, so 32 + 33 =
            // 65, an 'A'.
            const int column = static_cast<int>(std::lround(call.vertices[13] * 16.0F));
            const int row = static_cast<int>(std::lround(call.vertices[14] * 8.0F));
            glyphs[bottom][left] = static_cast<char>(32 + row * 16 + column);
        }
    }
    return frames;
}

// Compares whole lines, with upper and lower case apart: "PLAYER 1" is not found in "< Player 1".
bool HasLine(const DrawnFrame& frame, const std::string& text) {
    return std::find(frame.lines.begin(), frame.lines.end(), text) != frame.lines.end();
}

class ReplayRunTest : public ::testing::Test {
  protected:
    // The fakes keep their state outside the fixture, so they are cleared before the wait callback
    // and the files of this test are set up.
    void SetUp() override {
        FakeWindowReset();
        FakeGfxReset();
        ResetScriptedInput();
        FakeFrameWaitReset();
        // Each frame's wait passes 100 ms on the clock, as a real one passes its time.
        FakeFrameWaitPasses([this](milliseconds, FrameWaitEnd) { clock.Advance(FRAME_TIME); });
        // The glyph sheet, so that the words are drawn.
        ASSERT_TRUE(WriteBytes(folder.Path() / "image" / "font.bmp",
                               MakeUncompressedBmp(PatternPicture(256, 256, 24))));
        // Entered only once the sheet is written, so that the client finds image/font.bmp from its
        // current directory.
        here.emplace(folder.Path());
    }
    void TearDown() override {
        // The wait callback captures this fixture, or the locals of a test, so no frame wait may
        // call it once the test is over.
        FakeFrameWaitReset();
        FakeGfxReset();
    }

    // Keyboard reads: `upReads` with every key up, then one with `key` down.
    static void ThenPress(int upReads, std::uint8_t key) {
        for (int read = 0; read < upReads; ++read) {
            scriptedInput.keyboardReads.push_back(KeysDown({}));
        }
        scriptedInput.keyboardReads.push_back(KeysDown({key}));
    }

    static constexpr milliseconds FRAME_TIME{100};
    ManualClock clock{ManualClock::Sleeps::PASS_TIME};
    ScratchFolder folder;
    // Declared after `folder` and so destroyed before it: the test has left the folder by the time
    // the folder is removed.
    std::optional<InFolder> here;
    ClientRun run;
};

TEST_F(ReplayRunTest, DrawsTheFramesAtTheJournalsTimesAndStepsWhilePaused) {
    const std::string file = folder.Write("match.journal", JournalBytes());
    // The first read only learns the keys down. Frame k of the loop (from 1) has played
    // (k - 1) x 100 ms: the frame of read 7 has played 500 ms. Then Space pauses, the next frame
    // Right steps one frame on (to 12 s), and the next Escape ends.
    ThenPress(7, SCAN_SPACE);
    // The single read with every key up lets go of the key before, so that one press does not run
    // into the next.
    ThenPress(1, SCAN_RIGHT);
    ThenPress(1, SCAN_ESCAPE);
    ASSERT_EQ(RunReplay(run, clock, file), 0);
    // There are 8 + 2 + 2 = 12 reads, and read n gives frames[n - 1]: Space, read 8, is frames[7],
    // and Right, read 10, is frames[9]. Escape, read 12, draws nothing.
    const std::vector<DrawnFrame> frames = DrawnFrames();
    // The frame before the loop, then one for each read but the first and the last.
    ASSERT_EQ(frames.size(), 11U);
    const auto cells = [](const ZoneInfo& record) { return CellsOf(record); };
    // These six frames lie at 400 ms or earlier, before the second pair is due.
    for (std::size_t index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(frames[index].wells[0], cells(Record(1, 1)));
        EXPECT_EQ(frames[index].wells[1], cells(Record(1, 2)));
    }
    EXPECT_TRUE(HasLine(frames[5], "0:00/0:30"));
    // Space comes at 600 ms, so the pair of 500 ms is what the pause holds.
    EXPECT_EQ(frames[7].wells[0], cells(Record(2, 1)));
    EXPECT_EQ(frames[7].wells[1], cells(Record(2, 2)));
    EXPECT_TRUE(HasLine(frames[7], "PAUSED"));
    EXPECT_TRUE(HasLine(frames[7], "Space plays"));
    // Paused: the wells stand while the clock runs, until Right shows player 1's 12 s record.
    EXPECT_EQ(frames[8].wells[0], cells(Record(2, 1)));
    EXPECT_EQ(frames[9].wells[0], cells(Record(3, 3)));
    EXPECT_EQ(frames[9].wells[1], cells(Record(2, 2)));
    EXPECT_TRUE(HasLine(frames[9], "0:12/0:30"));
    // Right takes in one frame and no more: 4/6 becomes 5/6, and player 2's well above stays as it
    // was.
    EXPECT_TRUE(HasLine(frames[8], "4/6"));
    EXPECT_TRUE(HasLine(frames[9], "5/6"));
    EXPECT_TRUE(HasLine(frames[0], "REPLAY"));
    EXPECT_TRUE(HasLine(frames[0], "< Player 1"));
    EXPECT_TRUE(HasLine(frames[0], "Player 2 >"));
    EXPECT_FALSE(HasLine(frames[9], "WINS"));
}

TEST_F(ReplayRunTest, PlaysToTheResultAndEndsWhenTheWindowCloses) {
    const std::string file = folder.Write("match.journal", JournalBytes());
    ThenPress(1, SCAN_END); // a key of no action: the first read learns it, the others let it go
    ThenPress(1, SCAN_PRIOR);
    // Page Up at 100 ms: back to 0. Then the window is closed once 31 s have been drawn.
    int waits = 0;
    // Replaces the 100 ms waits of SetUp with 1 s each, so that the 30 s match plays out within a
    // few dozen frames. The count is compared with == so that the close is scripted just once.
    FakeFrameWaitPasses([&](milliseconds, FrameWaitEnd) {
        clock.Advance(milliseconds{1000});
        if (++waits == 33) {
            FakeWindowScriptMessage(WndMessage{WindowHandle{1}, WND_MSG_CLOSE, 0, 0});
        }
    });
    ASSERT_EQ(RunReplay(run, clock, file), 0);
    const std::vector<DrawnFrame> frames = DrawnFrames();
    // A lower bound, as the test does not fix how many frames come around the close.
    ASSERT_GE(frames.size(), 33U);
    const DrawnFrame& last = frames.back();
    // The last frame joins records of different times: player 1's from 12 s and player 2's from 30
    // s.
    EXPECT_EQ(last.wells[0], CellsOf(Record(3, 3)));
    EXPECT_EQ(last.wells[1], CellsOf(Record(4, 4)));
    EXPECT_TRUE(HasLine(last, "PLAYER 1"));
    EXPECT_TRUE(HasLine(last, "WINS"));
    EXPECT_TRUE(HasLine(last, "0:30/0:30"));
}

TEST_F(ReplayRunTest, AFileWithNothingToShowSaysWhyInTheWindowAndEndsWithOne) {
    // The 64 bytes are no journal, and it is the content that is refused: the return value is 1,
    // where a replay that ran gives 0.
    const std::string file = folder.Write("notes.txt", std::vector<std::uint8_t>(64, 'x'));
    // Escape on the third read is what ends the failure screen.
    ThenPress(2, SCAN_ESCAPE);
    ASSERT_EQ(RunReplay(run, clock, file), 1);
    const std::vector<DrawnFrame> frames = DrawnFrames();
    // Stops the test here if nothing was presented, since back() needs a frame.
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(HasLine(frames.back(), "Cannot replay this file"));
    EXPECT_TRUE(HasLine(frames.back(), "notes.txt"));
}

} // namespace
