// The built server program on port 3003, as an operator starts it: standard input at its end
// (/dev/null), so that each pause and each character read returns at once, and standard output
// captured. Players are real connections on 127.0.0.1.

#include "shared/MessageIo.h"
#include "shared/Protocol.h"
#include "tests/server/ChildProcess.h"
#include "tests/shared/NetTestKit.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace {

constexpr int START_LIMIT_MS = 5000;
constexpr int RECEIVE_LIMIT_MS = 2000;
constexpr int SILENCE_MS = 100;

const std::string OPENING = "Server is started.\n"
                            "Player 1 is Connected\n"
                            "Player 2 is Connected\n"
                            "Game Start!\n";
const std::string SENT = "Send zone infomation to player.\n";
// The POSIX console's pause prompt, ended by its own line break once input has ended.
const std::string PAUSE = "Press any key to continue . . . \n";

class ServerProgramTest : public ::testing::Test {
  protected:
    void TearDown() override {
        NetClose(player1);
        NetClose(player2);
    }

    Socket ConnectPlayer() {
        Socket player = ConnectLoopback(MATCH_PORT);
        EXPECT_TRUE(player.IsValid());
        std::array<std::uint8_t, 1> speed{0xAA};
        EXPECT_EQ(RecvWithin(player, speed, RECEIVE_LIMIT_MS), 1u);
        EXPECT_EQ(speed[0], 0);
        return player;
    }

    static void ExpectStartWord(Socket player) {
        std::array<std::uint8_t, 4> word{0xAA, 0xAA, 0xAA, 0xAA};
        EXPECT_EQ(RecvWithin(player, word, RECEIVE_LIMIT_MS), 4u);
        EXPECT_EQ(word, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    }

    void OpenMatch() {
        ASSERT_TRUE(server.Started());
        ASSERT_TRUE(server.WaitForOutputEnding("Server is started.\n", START_LIMIT_MS));
        player1 = ConnectPlayer();
        ASSERT_TRUE(server.WaitForOutputEnding("Player 1 is Connected\n", RECEIVE_LIMIT_MS));
        EXPECT_TRUE(StaysSilent(player1, SILENCE_MS));
        player2 = ConnectPlayer();
        ExpectStartWord(player1);
        ExpectStartWord(player2);
        ASSERT_TRUE(server.WaitForOutputEnding("Game Start!\n", RECEIVE_LIMIT_MS));
        ASSERT_EQ(server.Output(), OPENING);
    }

    static void ExpectRecord(Socket player, const ZoneInfo& expected) {
        std::optional<ZoneInfo> received = RecvRecordWithin(player, RECEIVE_LIMIT_MS);
        ASSERT_TRUE(received.has_value());
        EXPECT_TRUE(SameRecord(*received, expected)) << "result " << received->result;
    }

    ChildProcess server{GAME_SERVER_PROGRAM};
    Socket player1;
    Socket player2;
};

} // namespace

TEST_F(ServerProgramTest, OpensTheMatchAndRelaysRecordsWithTheResultRules) {
    OpenMatch();
    const ZoneInfo lost1 = MakePatternRecord(1, ZONE_LOST);
    ASSERT_TRUE(SendZoneInfo(player1, lost1));
    ExpectRecord(player2, lost1);
    ExpectRecord(player1, MakeEmptyZoneInfo(0, 0, ZONE_WON));
    ASSERT_TRUE(server.WaitForOutputEnding(SENT, RECEIVE_LIMIT_MS));
    EXPECT_EQ(server.Output(), OPENING + "Game is over!" + PAUSE + SENT);

    ZoneInfo playing2 = MakePatternRecord(2, ZONE_PLAYING);
    ASSERT_TRUE(SendZoneInfo(player2, playing2));
    ExpectRecord(player2, lost1);
    playing2.result = ZONE_WON;
    ExpectRecord(player1, playing2);
}

TEST_F(ServerProgramTest, KeepsRelayingToThePlayerThatStays) {
    OpenMatch();
    const ZoneInfo last1 = MakePatternRecord(1);
    ASSERT_TRUE(SendZoneInfo(player1, last1));
    ExpectRecord(player2, last1);
    NetClose(player1);
    player1 = Socket{};
    // Every one of these also goes to the closed connection, which must not end the server.
    for (int seed = 2; seed < 8; ++seed) {
        ASSERT_TRUE(SendZoneInfo(player2, MakePatternRecord(seed)));
        ExpectRecord(player2, last1);
    }
    ASSERT_TRUE(server.WaitForOutputEnding(SENT + SENT + SENT + SENT + SENT + SENT + SENT,
                                           RECEIVE_LIMIT_MS));
    EXPECT_TRUE(server.IsRunning());
}

TEST_F(ServerProgramTest, SecondServerOnTheTakenPortEndsWithStatusOne) {
    ASSERT_TRUE(server.WaitForOutputEnding("Server is started.\n", START_LIMIT_MS));
    ChildProcess second(GAME_SERVER_PROGRAM);
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.WaitForExit(START_LIMIT_MS), 1);
    EXPECT_EQ(second.Output(), "Server is started.\nAccept player1 is error!\nSelect error!\n");

    // The port still belongs to the first server.
    player1 = ConnectPlayer();
    EXPECT_TRUE(server.WaitForOutputEnding("Player 1 is Connected\n", RECEIVE_LIMIT_MS));
}
