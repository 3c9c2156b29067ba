// The bot program with --journal in a real match through the server program, in the test's own
// network namespace: the test is player 1 on a real connection, the bot player 2. The bot's
// journal holds its own records as the test was relayed them and the test's records as it sent
// them, and ends with the bot's win when the test's record says it lost.

#include "shared/MessageIo.h"
#include "shared/journal/JournalFormat.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PlayerExpectations.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t PORT = 3201;
constexpr int LIMIT_MS = 5000;
constexpr int RECORD_GAP_MS = 100;

// Whether `part` appears in `whole` in the same order, with other records between.
bool InOrderWithin(const std::vector<ZoneInfo>& part, const std::vector<ZoneInfo>& whole) {
    std::size_t at = 0;
    for (const ZoneInfo& record : whole) {
        if (at < part.size() && SameRecord(record, part[at])) {
            ++at;
        }
    }
    return at == part.size();
}

std::vector<ZoneInfo> FramesOf(const JournalReading& reading, int player) {
    std::vector<ZoneInfo> frames;
    for (const JournalFrame& frame : reading.frames) {
        if (frame.player == player) {
            frames.push_back(frame.record);
        }
    }
    return frames;
}

// The bot's records as the test receives them for `ms`, each repeat of the one before left out, and
// the empty record that the relay sends before the bot has sent one.
void ReceiveFor(Socket player, int ms, std::vector<ZoneInfo>& distinct) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        const std::optional<ZoneInfo> got = RecvRecordWithin(player, 10);
        const ZoneInfo& last = distinct.empty() ? JournalBaseRecord() : distinct.back();
        if (got && !SameRecord(*got, last)) {
            distinct.push_back(*got);
        }
    }
}

} // namespace

TEST(BotJournal, HoldsTheBotsMatchUpToItsWin) {
    ScratchFolder scratch;
    ChildProcess server({GAME_SERVER_PROGRAM, "--port", std::to_string(PORT)});
    ASSERT_TRUE(server.WaitForOutputEnding("Server is started.\n", LIMIT_MS)) << server.Output();
    Socket player = ConnectPlayer(PORT, LIMIT_MS);
    ChildProcess bot({GAME_BOT_PROGRAM, "--server", "127.0.0.1:" + std::to_string(PORT), "--seed",
                      "5", "--journal", scratch.Path().string()});
    ExpectStartWord(player, LIMIT_MS);
    ASSERT_TRUE(server.WaitForOutputHolding("Game Start!\n", LIMIT_MS)) << server.Output();

    std::vector<ZoneInfo> sent;
    std::vector<ZoneInfo> fromBot;
    for (int seed = 1; seed <= 5; ++seed) {
        sent.push_back(MakePatternRecord(seed));
        ASSERT_TRUE(SendZoneInfo(player, sent.back()));
        ReceiveFor(player, RECORD_GAP_MS, fromBot);
    }
    ZoneInfo lost = MakePatternRecord(6, ZONE_LOST);
    ASSERT_TRUE(SendZoneInfo(player, lost));
    ASSERT_TRUE(bot.WaitForOutputEnding("Winner: bot\n", LIMIT_MS)) << bot.Output();
    ASSERT_EQ(bot.WaitForExit(LIMIT_MS), 0) << bot.Output();
    NetClose(player);

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
        files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".twj");
    const JournalReading reading = ReadJournalFile(files[0]);
    ASSERT_EQ(reading.status, JournalStatus::OK) << reading.reason << "\n" << bot.Output();
    EXPECT_EQ(reading.facts.source, JournalSource::BOT);
    // The bot takes in the newest record of each of its cycles: ours, sent 100 ms apart, each.
    sent.push_back(lost);
    const std::vector<ZoneInfo> taken = FramesOf(reading, 1);
    EXPECT_TRUE(InOrderWithin(taken, sent));
    ASSERT_FALSE(taken.empty());
    EXPECT_TRUE(SameRecord(taken.back(), lost));
    // The relay passes on the newest of the bot's records, each in every word before a rule fired.
    const std::vector<ZoneInfo> own = FramesOf(reading, 0);
    EXPECT_FALSE(fromBot.empty());
    EXPECT_TRUE(InOrderWithin(fromBot, own))
        << fromBot.size() << " records relayed, " << own.size() << " journaled";
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.back().result, ZONE_WON);
    ASSERT_TRUE(reading.ended);
    EXPECT_EQ(reading.end.winner, JournalWinner::RECORD_0);
    EXPECT_EQ(reading.end.cause, JournalEndCause::TOP_OUT);
    EXPECT_GE(reading.end.time, std::chrono::milliseconds(5 * RECORD_GAP_MS));
}
