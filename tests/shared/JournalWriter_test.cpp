/*
 * Exercises the journal writer against real files in a scratch folder: naming, folders it has to
 * make, names already taken, failures and a full queue. Begin opens a match, Record and End add to
 * it, and the file is then read back with ReadJournalFile to see what reached the disk. The calls
 * are queued, so each test calls Flush before it looks at the path, the failure or the file.
 * Failures come back as text through TakeFailure, which also clears them.
 */
#include "shared/journal/JournalWriter.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

// One set cell makes each record recognisable after reading back. The index is not checked, so it
// must lie inside the well.
ZoneInfo RecordWithCell(int cell, std::int32_t piece, std::int32_t result = ZONE_PLAYING) {
    ZoneInfo record = MakeEmptyZoneInfo(0, 1, result);
    record.cells[cell] = piece;
    return record;
}

std::vector<std::filesystem::path> JournalsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        found.push_back(entry.path().filename());
    }
    // A directory is listed in no fixed order; sorting makes the result comparable with a written
    // list.
    std::sort(found.begin(), found.end());
    return found;
}

JournalFacts Facts() {
    JournalFacts facts;
    facts.startUnixSeconds = 1798925405;
    return facts;
}

} // namespace

// The time is written in UTC, so the name does not depend on the machine's time zone. A start
// before 1970 is held at 0: -5 gives the same stem as 0, apart from the tag.
TEST(JournalFileStem, IsTheUtcTimeOfTheStartAndTheTag) {
    EXPECT_EQ(JournalFileStem(1798925405, 3003), "match-20270102-213005-3003");
    EXPECT_EQ(JournalFileStem(0, 0), "match-19700101-000000-0");
    EXPECT_EQ(JournalFileStem(-5, 7), "match-19700101-000000-7");
}

TEST(JournalWriter, WritesAMatchThatReadsBackWhole) {
    ScratchFolder scratch;
    // Neither of the two levels exists yet, so Begin has to make both.
    const std::filesystem::path folder = scratch.Path() / "made" / "for it";
    {
        // Destroyed at the end of the block, before the file is read.
        JournalWriter writer;
        writer.Begin(folder, "match-a", Facts());
        writer.Record(milliseconds(10), 0, RecordWithCell(5, 2));
        writer.Record(milliseconds(20), 1, RecordWithCell(7, 6));
        writer.Record(milliseconds(30), 0, RecordWithCell(5, 2, ZONE_LOST));
        writer.End({milliseconds(30), JournalWinner::RECORD_1, JournalEndCause::TOP_OUT});
        // Must come before the two checks below, which ask for the outcome of work that may still
        // be queued.
        writer.Flush();
        EXPECT_EQ(writer.CurrentPath(), folder / "match-a.twj");
        EXPECT_EQ(writer.TakeFailure(), std::nullopt);
    }
    const JournalReading reading = ReadJournalFile(folder / "match-a.twj");
    ASSERT_EQ(reading.status, JournalStatus::OK) << reading.reason;
    ASSERT_EQ(reading.frames.size(), 3u);
    EXPECT_EQ(reading.frames[1].time, milliseconds(20));
    EXPECT_EQ(reading.frames[1].player, 1);
    EXPECT_EQ(reading.frames[1].record.cells[7], 6);
    EXPECT_EQ(reading.frames[2].record.result, ZONE_LOST);
    EXPECT_TRUE(reading.ended);
    EXPECT_EQ(reading.end.winner, JournalWinner::RECORD_1);
}

// With match-b.twj taken, the first Begin gets match-b-2 and the second match-b-3, although both
// ask for the same stem.
TEST(JournalWriter, NeverWritesOverAFileAndTakesTheNextNumber) {
    ScratchFolder scratch;
    scratch.Write("match-b.twj", {1, 2, 3});
    JournalWriter writer;
    writer.Begin(scratch.Path(), "match-b", Facts());
    // Lets the first match reach the disk, so that its file takes the number 2 before the second
    // Begin looks for a free name.
    writer.Flush();
    // A second match begun while the first is open: the first stays as far as it was written.
    writer.Begin(scratch.Path(), "match-b", Facts());
    writer.Record(milliseconds(5), 0, RecordWithCell(0, 1));
    writer.Flush();
    EXPECT_EQ(writer.CurrentPath(), scratch.Path() / "match-b-3.twj");
    // The plain name sorts last, because '-' comes before '.' in ASCII.
    EXPECT_EQ(JournalsIn(scratch.Path()), (std::vector<std::filesystem::path>{
                                              "match-b-2.twj", "match-b-3.twj", "match-b.twj"}));
    std::ifstream untouched(scratch.Path() / "match-b.twj", std::ios::binary);
    // Has room for more than the three bytes written, so a file that had grown would show. The
    // read stops early at the end of the file, and gcount gives the number of bytes it got.
    std::array<char, 8> kept{};
    untouched.read(kept.data(), kept.size());
    EXPECT_EQ(std::string(kept.data(), static_cast<std::size_t>(untouched.gcount())),
              "\x01\x02\x03");
    // The abandoned match still has a readable header but no end.
    EXPECT_EQ(ReadJournalFile(scratch.Path() / "match-b-2.twj").status, JournalStatus::NO_END);
    const JournalReading second = ReadJournalFile(scratch.Path() / "match-b-3.twj");
    EXPECT_EQ(second.status, JournalStatus::NO_END);
    EXPECT_EQ(second.frames.size(), 1u);
}

TEST(JournalWriter, AFolderThatCannotBeMadeIsToldOnceAndTheNextBeginWorks) {
    ScratchFolder scratch;
    // A plain file stands where the folder should be, so no folder can be made at that path.
    const std::string file = scratch.Write("plain-file", {0});
    JournalWriter writer;
    writer.Begin(file, "match-c", Facts());
    // After a failed Begin these calls are harmless and add no failure of their own: the one
    // message is taken below and the next TakeFailure finds nothing.
    writer.Record(milliseconds(1), 0, RecordWithCell(0, 1));
    writer.End({milliseconds(2), JournalWinner::RECORD_0, JournalEndCause::LEAVE});
    writer.Flush();
    const std::optional<std::string> failure = writer.TakeFailure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, "it is not a folder, and none can be made there");
    EXPECT_EQ(writer.TakeFailure(), std::nullopt);
    EXPECT_TRUE(writer.CurrentPath().empty());

    // The same writer is used again, which shows that the failure does not outlast its match. The
    // name is free in this folder, so it gets no number.
    writer.Begin(scratch.Path(), "match-c", Facts());
    writer.Flush();
    EXPECT_EQ(writer.TakeFailure(), std::nullopt);
    EXPECT_EQ(writer.CurrentPath(), scratch.Path() / "match-c.twj");
}

TEST(JournalWriter, AFullQueueDropsTheRestOfTheMatchAndSaysSo) {
    ScratchFolder scratch;
    // No room at all: every record finds the queue full, a Begin always gets in.
    JournalWriter writer(0);
    writer.Begin(scratch.Path(), "match-d", Facts());
    writer.Record(milliseconds(1), 0, RecordWithCell(0, 1));
    // The end is dropped like the record, which is why the journal below reads as NO_END and not
    // as a match without frames that ended.
    writer.End({milliseconds(2), JournalWinner::RECORD_0, JournalEndCause::TOP_OUT});
    writer.Flush();
    const std::optional<std::string> failure = writer.TakeFailure();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, "the disk fell behind the match; the rest of the match is not in its "
                        "journal");
    // The header came with Begin and is whole, so what remains is a valid start of a journal and
    // not a damaged one.
    const JournalReading reading = ReadJournalFile(scratch.Path() / "match-d.twj");
    EXPECT_EQ(reading.status, JournalStatus::NO_END);
    EXPECT_TRUE(reading.frames.empty());
}
