// The server's journal in process, told of matches as the relay tells it: what goes into a
// journal, when it ends, and a failure said once for the server's whole run.
#include "server/MatchJournal.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

// Five hours past the clock's zero, so the small times expected below, such as 16 ms, hold only if
// the journal counts from the start of the match and not from the clock's zero.
const Clock::TimePoint START = Clock::TimePoint{} + std::chrono::hours(5);

// The two cell indexes decide which record looks changed between calls: going from Pair(1, 1) to
// Pair(2, 1) moves the filled cell of record 0 and leaves record 1 equal to what it was.
MatchInfo Pair(int cell0, int cell1, std::int32_t result0 = ZONE_PLAYING,
               std::int32_t result1 = ZONE_PLAYING) {
    MatchInfo match{{MakeEmptyZoneInfo(0, 1, result0), MakeEmptyZoneInfo(0, 1, result1)}};
    match.records[0].cells[cell0] = 1;
    match.records[1].cells[cell1] = 2;
    return match;
}

// A directory is iterated in no particular order, so index 0 is a definite file only where the
// folder holds exactly one.
std::vector<std::filesystem::path> Files(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    return files;
}

} // namespace

TEST(MatchJournal, JournalsEachChangeOnceAndEndsAtTheDecision) {
    ScratchFolder scratch;
    std::vector<std::string> said;
    {
        // The inner block destroys the journal before the folder is read, so the checks see what
        // its destructor did too.
        MatchJournal journal(scratch.Path(), 4000,
                             [&said](std::string_view text) { said.emplace_back(text); });
        // Before the start nothing is journaled.
        journal.Relayed(START, Pair(1, 1), false);
        journal.MatchBegun(START);
        journal.Relayed(START + milliseconds(16), Pair(1, 1), false);
        journal.Relayed(START + milliseconds(32), Pair(1, 1), false); // both repeats
        journal.Relayed(START + milliseconds(48), Pair(2, 1), false); // record 0 changed
        // The cells are those of the call before; the results alone make both records count as
        // changed. This pair also decides the match.
        journal.Relayed(START + milliseconds(64), Pair(2, 1, ZONE_WON, ZONE_LOST), false);
        // Both records differ again, but the match is decided: no sixth frame may appear and the
        // end must stay at 64 ms.
        journal.Relayed(START + milliseconds(80), Pair(3, 3, ZONE_WON, ZONE_LOST), false);
        journal.Flush();
    }
    EXPECT_TRUE(said.empty());
    const std::vector<std::filesystem::path> files = Files(scratch.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().substr(files[0].filename().string().size() - 9),
              "-4000.twj");
    const JournalReading reading = ReadJournalFile(files[0]);
    ASSERT_EQ(reading.status, JournalStatus::OK) << reading.reason;
    ASSERT_EQ(reading.frames.size(), 5u);
    // Both records at 16 ms, none at 32, record 0 alone at 48, both at 64: five frames, with
    // player 0 first where two share a time.
    const int players[] = {0, 1, 0, 0, 1};
    const int times[] = {16, 16, 48, 64, 64};
    for (std::size_t index = 0; index < 5; ++index) {
        EXPECT_EQ(reading.frames[index].player, players[index]) << "frame " << index;
        EXPECT_EQ(reading.frames[index].time, milliseconds(times[index])) << "frame " << index;
    }
    EXPECT_EQ(reading.frames[4].record.result, ZONE_LOST);
    EXPECT_EQ(reading.end.time, milliseconds(64));
    EXPECT_EQ(reading.end.winner, JournalWinner::RECORD_0);
    EXPECT_EQ(reading.end.cause, JournalEndCause::TOP_OUT);
}

TEST(MatchJournal, TheTieOfTwoLossesIsPlayerTwosWinAsTheServerRulesHaveIt) {
    ScratchFolder scratch;
    {
        MatchJournal journal(scratch.Path(), 4001, [](std::string_view) {});
        journal.MatchBegun(START);
        // With true as the last argument the end's cause is LEAVE; the test above passes false and
        // gets TOP_OUT.
        journal.Relayed(START + milliseconds(5), Pair(1, 1, ZONE_LOST, ZONE_LOST), true);
    }
    const JournalReading reading = ReadJournalFile(Files(scratch.Path()).at(0));
    ASSERT_EQ(reading.status, JournalStatus::OK) << reading.reason;
    EXPECT_EQ(reading.end.winner, JournalWinner::RECORD_1);
    EXPECT_EQ(reading.end.cause, JournalEndCause::LEAVE);
}

TEST(MatchJournal, AFolderThatCannotBeWrittenIsSaidOnceForTheWholeRun) {
    ScratchFolder scratch;
    // A plain file stands where the journal wants its folder.
    const std::string file = scratch.Write("taken", {0});
    std::vector<std::string> said;
    {
        MatchJournal journal(file, 4002,
                             [&said](std::string_view text) { said.emplace_back(text); });
        // Each round ends in a loss, so three separate matches meet the same failure.
        for (int match = 0; match < 3; ++match) {
            journal.MatchBegun(START);
            journal.Flush();
            journal.Relayed(START + milliseconds(16), Pair(match, 1), false);
            journal.Relayed(START + milliseconds(32), Pair(match, 1, ZONE_LOST), false);
        }
    }
    // Comparing the whole vector checks the count as well as the text.
    EXPECT_EQ(said,
              std::vector<std::string>{"No match journal in " + file +
                                       ": it is not a folder, and none can be made there.\n"});
}
