// The built server program with --journal, in the test's own network namespace, with two players
// on real connections to 127.0.0.1: the journal of a match holds the records the players were
// sent, in the order they were sent, and its end; a folder that cannot be written is said once on
// the console, and the match is relayed as without a journal. The same cases run against the
// Windows server.exe under wine, which the environment names (tests/support/ServerUnderTest.h).

#include "shared/MessageIo.h"
#include "shared/journal/JournalFormat.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PlayerExpectations.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ServerUnderTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int RECEIVE_LIMIT_MS = 2000;
constexpr int JOURNAL_LIMIT_MS = 5000;

const ServerUnderTest& Server() {
    static const ServerUnderTest SERVER = ServerFromEnvironment(GAME_SERVER_PROGRAM);
    return SERVER;
}

const std::string OPENING = Server().Line("Server is started.") +
                            Server().Line("Player 1 is Connected") +
                            Server().Line("Player 2 is Connected") + Server().Line("Game Start!");
const std::string SENT = Server().Line("Send zone infomation to player.");
const std::string OVER = "Game is over!" + Server().pausePrompt;

// Two players of a match on the server program, each keeping every record it is sent.
class JournalMatch {
  public:
    JournalMatch(std::uint16_t serverPort, const std::filesystem::path& journalFolder)
        : server(Server().With(
              {"--port", std::to_string(serverPort), "--journal", journalFolder.string()})),
          port(serverPort) {}
    ~JournalMatch() {
        NetClose(players[0]);
        NetClose(players[1]);
    }
    JournalMatch(const JournalMatch&) = delete;
    JournalMatch& operator=(const JournalMatch&) = delete;

    void Open() {
        ASSERT_TRUE(server.Started());
        ASSERT_TRUE(
            server.WaitForOutputEnding(Server().Line("Server is started."), Server().startLimitMs))
            << server.Output();
        players[0] = ConnectPlayer(port, RECEIVE_LIMIT_MS);
        ASSERT_TRUE(
            server.WaitForOutputEnding(Server().Line("Player 1 is Connected"), RECEIVE_LIMIT_MS))
            << server.Output();
        players[1] = ConnectPlayer(port, RECEIVE_LIMIT_MS);
        ExpectStartWord(players[0], RECEIVE_LIMIT_MS);
        ExpectStartWord(players[1], RECEIVE_LIMIT_MS);
        ASSERT_TRUE(server.WaitForOutputHolding(Server().Line("Game Start!"), RECEIVE_LIMIT_MS))
            << server.Output();
    }

    // Player `from` (0 or 1) sends the record; each player then receives the one record that
    // relay sends it, which is kept.
    void Send(int from, const ZoneInfo& record) {
        ASSERT_TRUE(SendZoneInfo(players[from], record));
        ReceiveBoth();
    }

    // The one record each player is sent by the next relay.
    void ReceiveBoth() {
        for (int player = 0; player < 2; ++player) {
            if (!players[player].IsValid()) {
                continue;
            }
            const std::optional<ZoneInfo> got = RecvRecordWithin(players[player], RECEIVE_LIMIT_MS);
            ASSERT_TRUE(got.has_value()) << "player " << player + 1 << "\n" << server.Output();
            received[player].push_back(*got);
        }
    }

    void Leave(int player) {
        NetClose(players[player]);
        players[player] = Socket{};
    }

    ChildProcess server;
    std::uint16_t port;
    Socket players[2];
    std::vector<ZoneInfo> received[2]; // what player 1 and player 2 were sent, in order
};

// The records one player was sent, each repeat of the one before and the empty record that stands
// for "nothing sent yet" left out: the frames of the other player that the journal must hold.
std::vector<ZoneInfo> Distinct(const std::vector<ZoneInfo>& records) {
    std::vector<ZoneInfo> distinct;
    ZoneInfo last = JournalBaseRecord();
    for (const ZoneInfo& record : records) {
        if (!SameRecord(record, last)) {
            distinct.push_back(record);
            last = record;
        }
    }
    return distinct;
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

// The one journal in the folder once it reads whole, polled for at most JOURNAL_LIMIT_MS; the
// last reading otherwise.
JournalReading AwaitWholeJournal(const std::filesystem::path& folder, std::string& fileName) {
    JournalReading reading;
    reading.reason = "no journal file in " + folder.string();
    for (int waited = 0; waited <= JOURNAL_LIMIT_MS; waited += 20) {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            files.push_back(entry.path());
        }
        if (files.size() == 1) {
            fileName = files[0].filename().string();
            reading = ReadJournalFile(files[0]);
            if (reading.status == JournalStatus::OK) {
                return reading;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return reading;
}

bool SameRecords(const std::vector<ZoneInfo>& a, const std::vector<ZoneInfo>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t index = 0; index < a.size(); ++index) {
        if (!SameRecord(a[index], b[index])) {
            return false;
        }
    }
    return true;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Whether the program's output holds `count` times `line`, polled for at most RECEIVE_LIMIT_MS.
bool AwaitLines(ChildProcess& program, const std::string& line, std::size_t count) {
    for (int waited = 0; waited <= RECEIVE_LIMIT_MS; waited += 10) {
        if (Count(program.Output(), line) >= count) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

ZoneInfo WithResult(ZoneInfo record, std::int32_t result) {
    record.result = result;
    return record;
}

} // namespace

TEST(ServerJournal, HoldsTheRecordsThePlayersWereSentUpToTheDecision) {
    ScratchFolder scratch;
    const std::filesystem::path folder = scratch.Path() / "journals";
    const auto started = std::chrono::steady_clock::now();
    JournalMatch match(3101, folder);
    ASSERT_NO_FATAL_FAILURE(match.Open());
    const ZoneInfo a1 = MakePatternRecord(1);
    const ZoneInfo a2 = MakePatternRecord(2);
    const ZoneInfo a3 = MakePatternRecord(3, ZONE_LOST);
    const ZoneInfo b1 = MakePatternRecord(11);
    const ZoneInfo b2 = MakePatternRecord(12);
    ASSERT_NO_FATAL_FAILURE(match.Send(0, a1));
    ASSERT_NO_FATAL_FAILURE(match.Send(1, b1));
    ASSERT_NO_FATAL_FAILURE(match.Send(0, a1)); // a repeat: nothing new to journal
    ASSERT_NO_FATAL_FAILURE(match.Send(0, a2));
    ASSERT_NO_FATAL_FAILURE(match.Send(1, b2));
    ASSERT_NO_FATAL_FAILURE(match.Send(0, a3)); // player 1 loses: the server makes b2 a win
    // After the decision: relayed, but no longer journaled.
    ASSERT_NO_FATAL_FAILURE(match.Send(1, MakePatternRecord(13)));
    const auto ended = std::chrono::steady_clock::now();

    std::string fileName;
    const JournalReading reading = AwaitWholeJournal(folder, fileName);
    ASSERT_EQ(reading.status, JournalStatus::OK) << reading.reason << "\n" << match.server.Output();
    EXPECT_EQ(fileName.rfind("match-", 0), 0u) << fileName;
    EXPECT_EQ(fileName.substr(fileName.size() - 9), "-3101.twj") << fileName;
    EXPECT_EQ(reading.facts.source, JournalSource::SERVER);
    EXPECT_EQ(reading.facts.speed, 0);

    // Written out: each record as relayed, player 1's first within one relay.
    const std::vector<std::pair<int, ZoneInfo>> expected = {
        {0, a1}, {1, b1}, {0, a2}, {1, b2}, {0, a3}, {1, WithResult(b2, ZONE_WON)}};
    ASSERT_EQ(reading.frames.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(reading.frames[index].player, expected[index].first) << "frame " << index;
        EXPECT_TRUE(SameRecord(reading.frames[index].record, expected[index].second))
            << "frame " << index;
    }
    // And what the players were sent up to the decision: player 2 got player 1's records, and
    // player 1 player 2's.
    const auto upToDecision = [](std::vector<ZoneInfo> records) {
        records.pop_back();
        return Distinct(records);
    };
    EXPECT_TRUE(SameRecords(FramesOf(reading, 0), upToDecision(match.received[1])));
    EXPECT_TRUE(SameRecords(FramesOf(reading, 1), upToDecision(match.received[0])));

    const auto longest = std::chrono::duration_cast<std::chrono::milliseconds>(ended - started);
    for (std::size_t index = 1; index < reading.frames.size(); ++index) {
        EXPECT_LE(reading.frames[index - 1].time, reading.frames[index].time);
    }
    EXPECT_LE(reading.frames.back().time, longest);
    ASSERT_TRUE(reading.ended);
    EXPECT_EQ(reading.end.time, reading.frames.back().time);
    EXPECT_EQ(reading.end.winner, JournalWinner::RECORD_1);
    EXPECT_EQ(reading.end.cause, JournalEndCause::TOP_OUT);
    // The console's lines follow the records they tell of.
    const std::string console =
        OPENING + SENT + SENT + SENT + SENT + SENT + OVER + SENT + OVER + SENT;
    EXPECT_TRUE(match.server.WaitForOutputEnding(console, RECEIVE_LIMIT_MS))
        << match.server.Output();
}

TEST(ServerJournal, ALeaveThatDecidesTheMatchIsItsEnd) {
    ScratchFolder scratch;
    JournalMatch match(3102, scratch.Path());
    ASSERT_NO_FATAL_FAILURE(match.Open());
    const ZoneInfo b1 = MakePatternRecord(21);
    ASSERT_NO_FATAL_FAILURE(match.Send(1, b1));
    match.Leave(1);
    // Player 1 is told at once that player 2 has lost, with player 2's last well.
    ASSERT_NO_FATAL_FAILURE(match.ReceiveBoth());
    EXPECT_TRUE(SameRecord(match.received[0].back(), WithResult(b1, ZONE_LOST)));

    std::string fileName;
    const JournalReading reading = AwaitWholeJournal(scratch.Path(), fileName);
    ASSERT_EQ(reading.status, JournalStatus::OK) << reading.reason << "\n" << match.server.Output();
    ASSERT_EQ(reading.frames.size(), 3u);
    EXPECT_EQ(reading.frames[0].player, 1);
    EXPECT_TRUE(SameRecord(reading.frames[0].record, b1));
    EXPECT_EQ(reading.frames[1].player, 0);
    EXPECT_TRUE(SameRecord(reading.frames[1].record, MakeEmptyZoneInfo(0, 0, ZONE_WON)));
    EXPECT_EQ(reading.frames[2].player, 1);
    EXPECT_TRUE(SameRecord(reading.frames[2].record, WithResult(b1, ZONE_LOST)));
    ASSERT_TRUE(reading.ended);
    EXPECT_EQ(reading.end.winner, JournalWinner::RECORD_0);
    EXPECT_EQ(reading.end.cause, JournalEndCause::LEAVE);
}

TEST(ServerJournal, AFolderThatCannotBeWrittenIsSaidOnceAndTheMatchGoesOn) {
    ScratchFolder scratch;
    // A file where the folder should be: no folder can be made there, not even by root.
    const std::string notAFolder = scratch.Write("taken", {0});
    JournalMatch match(3103, notAFolder);
    ASSERT_NO_FATAL_FAILURE(match.Open());
    const ZoneInfo a1 = MakePatternRecord(31);
    const ZoneInfo b1 = MakePatternRecord(41);
    const std::string failure = Server().Line("No match journal in " + notAFolder +
                                              ": it is not a folder, and none can be made there.");
    ASSERT_NO_FATAL_FAILURE(match.Send(0, a1));
    ASSERT_NO_FATAL_FAILURE(match.Send(1, b1));
    // The writer fails on its own thread; the relay tells it at its next relay. A few more
    // records, a bounded number, until it has.
    for (int more = 0; more < 20 && match.server.Output().find(failure) == std::string::npos;
         ++more) {
        ASSERT_NO_FATAL_FAILURE(match.Send(0, a1));
    }
    ASSERT_NO_FATAL_FAILURE(match.Send(0, a1));
    ASSERT_NO_FATAL_FAILURE(match.Send(1, b1));
    EXPECT_TRUE(SameRecord(match.received[1].back(), a1));
    EXPECT_TRUE(SameRecord(match.received[0].back(), b1));

    // The console's lines follow the records they tell of: one per relay.
    ASSERT_TRUE(AwaitLines(match.server, SENT, match.received[0].size())) << match.server.Output();
    std::string output = match.server.Output();
    const std::size_t told = output.find(failure);
    ASSERT_NE(told, std::string::npos) << output;
    output.erase(told, failure.size());
    EXPECT_EQ(output.find(failure), std::string::npos) << "told twice:\n" << match.server.Output();
    // Without the line, the output of a match relayed as usual: one line per relay.
    std::string usual = OPENING;
    for (std::size_t relay = 0; relay < match.received[0].size(); ++relay) {
        usual += SENT;
    }
    EXPECT_EQ(output, usual);
    EXPECT_TRUE(match.server.IsRunning());
}
