// The built server program on port 3003, as an operator starts it: standard input at its end
// (/dev/null), so that each pause and each character read returns at once, and standard output
// captured. Players are real connections on 127.0.0.1.
//
// The same cases run against the Windows server.exe under wine. The environment names the program
// and what differs there; unset, the native program of this build is tested:
//   GAME_SERVER_LAUNCHER        a program that starts the server (the path of wine)
//   GAME_SERVER_PROGRAM         the server program
//   GAME_SERVER_START_LIMIT_MS  how long a program may take to start (wine's start is slow)
//   GAME_SERVER_CRLF_LINES      "1": the console ends its lines with CR LF (Windows text mode)
//   GAME_SERVER_PAUSE_PROMPT    what the console's pause writes when its input has ended

#include "platform/Datagram.h"
#include "shared/MessageIo.h"
#include "shared/Protocol.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PlayerExpectations.h"
#include "tests/support/ServerUnderTest.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int RECEIVE_LIMIT_MS = 2000;
constexpr int SILENCE_MS = 100;

const ServerUnderTest& Server() {
    static const ServerUnderTest SERVER = ServerFromEnvironment(GAME_SERVER_PROGRAM);
    return SERVER;
}

// One console line as the server under test ends it.
std::string Line(const std::string& text) {
    return Server().Line(text);
}

// Whether the server's ports can be taken, polled for at most limitMs: its TCP port listened on,
// and the UDP port of the same number, where it answers the LAN, bound. A program under wine that
// was killed keeps its sockets in wine's own server until that has noticed the end, which on a
// loaded machine takes a while (and longer for one killed while it waited on its sockets, where a
// relay spends its time between records); a native program's end frees the ports at once.
bool AwaitPortFree(int limitMs) {
    for (int waited = 0; waited <= limitMs; waited += 50) {
        Socket probe = NetOpenTcp();
        const bool tcpFree = NetBindAny(probe, MATCH_PORT) && NetListen(probe, 1);
        NetClose(probe);
        Socket udpProbe = NetOpenUdp();
        const bool udpFree = NetBindUdp(udpProbe, MATCH_PORT);
        NetClose(udpProbe);
        if (tcpFree && udpFree) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool UnderALauncher() {
    return Server().command.size() > 1;
}

const std::string OPENING = Line("Server is started.") + Line("Player 1 is Connected") +
                            Line("Player 2 is Connected") + Line("Game Start!");
const std::string SENT = Line("Send zone infomation to player.");

class ServerProgramTest : public ::testing::Test {
  protected:
    void TearDown() override {
        NetClose(player1);
        NetClose(player2);
    }

    static Socket ConnectPlayer() { return ::ConnectPlayer(MATCH_PORT, RECEIVE_LIMIT_MS); }

    static void ExpectStartWord(Socket player) { ::ExpectStartWord(player, RECEIVE_LIMIT_MS); }

    void OpenMatch() {
        ASSERT_TRUE(portFreeAtStart)
            << "port " << MATCH_PORT << " stayed held by an earlier server";
        ASSERT_TRUE(server.Started());
        ASSERT_TRUE(server.WaitForOutputEnding(Line("Server is started."), Server().startLimitMs));
        player1 = ConnectPlayer();
        ASSERT_TRUE(server.WaitForOutputEnding(Line("Player 1 is Connected"), RECEIVE_LIMIT_MS));
        EXPECT_TRUE(StaysSilent(player1, SILENCE_MS));
        player2 = ConnectPlayer();
        ExpectStartWord(player1);
        ExpectStartWord(player2);
        ASSERT_TRUE(server.WaitForOutputEnding(Line("Game Start!"), RECEIVE_LIMIT_MS));
        ASSERT_EQ(server.Output(), OPENING);
    }

    static void ExpectRecord(Socket player, const ZoneInfo& expected) {
        ::ExpectRecord(player, expected, RECEIVE_LIMIT_MS);
    }

    // Each test's server starts on a free port, whatever the test before left behind.
    const bool portFreeAtStart = AwaitPortFree(30000);
    ChildProcess server{Server().command};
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
    // The pause may start a program of the system (cmd on Windows), which takes a start's time.
    ASSERT_TRUE(server.WaitForOutputEnding(SENT, Server().startLimitMs));
    EXPECT_EQ(server.Output(), OPENING + "Game is over!" + Server().pausePrompt + SENT);

    ZoneInfo playing2 = MakePatternRecord(2, ZONE_PLAYING);
    ASSERT_TRUE(SendZoneInfo(player2, playing2));
    ExpectRecord(player2, lost1);
    playing2.result = ZONE_WON;
    ExpectRecord(player1, playing2);
}

TEST_F(ServerProgramTest, APlayerWhoLeavesLosesAndTheOneWhoStaysIsToldAtOnce) {
    OpenMatch();
    const ZoneInfo last1 = MakePatternRecord(1);
    ASSERT_TRUE(SendZoneInfo(player1, last1));
    ExpectRecord(player2, last1);
    ExpectRecord(player1, MakeEmptyZoneInfo(0, 0, ZONE_PLAYING));
    ASSERT_TRUE(server.WaitForOutputEnding(SENT, RECEIVE_LIMIT_MS));
    NetClose(player1);
    player1 = Socket{};
    // Player 2 sends nothing: finding the end is enough to send it player 1's well, lost.
    ZoneInfo lost1 = last1;
    lost1.result = ZONE_LOST;
    ExpectRecord(player2, lost1);
    // The output already ends with a line of the cycle before; the pause may start a program.
    ASSERT_TRUE(server.WaitForOutputEnding("Game is over!" + Server().pausePrompt + SENT,
                                           Server().startLimitMs))
        << server.Output();
    EXPECT_EQ(server.Output(), OPENING + SENT + "Game is over!" + Server().pausePrompt + SENT);

    // Every one of these also goes to the closed connection, which must not end the server.
    for (int seed = 2; seed < 6; ++seed) {
        ASSERT_TRUE(SendZoneInfo(player2, MakePatternRecord(seed)));
        ExpectRecord(player2, lost1);
    }
    EXPECT_TRUE(server.IsRunning());
}

TEST_F(ServerProgramTest, APlayerOneWhoLeavesBeforeTheStartIsReplacedByTheNextClient) {
    ASSERT_TRUE(portFreeAtStart) << "port " << MATCH_PORT << " stayed held by an earlier server";
    ASSERT_TRUE(server.WaitForOutputEnding(Line("Server is started."), Server().startLimitMs));
    Socket early = ConnectPlayer();
    ASSERT_TRUE(server.WaitForOutputEnding(Line("Player 1 is Connected"), RECEIVE_LIMIT_MS));
    NetClose(early);
    player1 = ConnectPlayer();
    ASSERT_TRUE(server.WaitForOutputEnding(
        Line("Player 1 is Connected") + Line("Player 1 is Connected"), RECEIVE_LIMIT_MS))
        << server.Output();
    EXPECT_TRUE(StaysSilent(player1, SILENCE_MS));
    player2 = ConnectPlayer();
    ExpectStartWord(player1);
    ExpectStartWord(player2);
    ASSERT_TRUE(server.WaitForOutputEnding(Line("Game Start!"), RECEIVE_LIMIT_MS));

    // Nobody has won: records pass with their results as sent.
    const ZoneInfo fromPlayer1 = MakePatternRecord(1);
    ASSERT_TRUE(SendZoneInfo(player1, fromPlayer1));
    ExpectRecord(player2, fromPlayer1);
    ExpectRecord(player1, MakeEmptyZoneInfo(0, 0, ZONE_PLAYING));
    ASSERT_TRUE(server.WaitForOutputEnding(SENT, RECEIVE_LIMIT_MS));
    EXPECT_EQ(server.Output(), Line("Server is started.") + Line("Player 1 is Connected") +
                                   Line("Player 1 is Connected") + Line("Player 2 is Connected") +
                                   Line("Game Start!") + SENT);
}

TEST_F(ServerProgramTest, SecondServerOnTheTakenPortEndsWithStatusOne) {
    ASSERT_TRUE(server.WaitForOutputEnding(Line("Server is started."), Server().startLimitMs));
    ChildProcess second(Server().command);
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.WaitForExit(Server().startLimitMs), 1);
    EXPECT_EQ(second.Output(), Line("Server is started.") + Line("Accept player1 is error!") +
                                   Line("Select error!"));

    // The port still belongs to the first server.
    player1 = ConnectPlayer();
    EXPECT_TRUE(server.WaitForOutputEnding(Line("Player 1 is Connected"), RECEIVE_LIMIT_MS));
}

TEST_F(ServerProgramTest, AServerKilledDuringAMatchStartsAgainAtOnceOnItsPort) {
    OpenMatch();
    const ZoneInfo fromPlayer1 = MakePatternRecord(1);
    ASSERT_TRUE(SendZoneInfo(player1, fromPlayer1));
    ExpectRecord(player2, fromPlayer1);
    ExpectRecord(player1, MakeEmptyZoneInfo(0, 0, ZONE_PLAYING));

    // Killed with both players still connected: its ends of their connections linger.
    ASSERT_EQ(kill(server.Pid(), SIGKILL), 0);
    EXPECT_EQ(server.WaitForExit(RECEIVE_LIMIT_MS), -2);
    if (UnderALauncher()) {
        ASSERT_TRUE(AwaitPortFree(30000)) << "the killed program's port was never freed";
    }
    ChildProcess again(Server().command);
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(again.WaitForOutputEnding(Line("Server is started."), Server().startLimitMs));
    Socket newcomer = ConnectPlayer();
    EXPECT_TRUE(again.WaitForOutputEnding(Line("Player 1 is Connected"), RECEIVE_LIMIT_MS));
    EXPECT_EQ(again.Output(), Line("Server is started.") + Line("Player 1 is Connected"));
    NetClose(newcomer);
}

// The command line's pace: 16, the older cycle, is taken (the server runs and relays, here on a
// port of its own beside the fixture's), and any other value ends the program with status 2
// before it listens.
TEST(ServerProgramPace, SixteenIsTakenAndAnyOtherPaceEndsWithStatusTwo) {
    for (const char* bad : {"15", "0", "fast"}) {
        SCOPED_TRACE(bad);
        std::vector<std::string> command = Server().command;
        command.insert(command.end(), {"--pace", bad});
        ChildProcess refused(command);
        ASSERT_TRUE(refused.Started());
        EXPECT_EQ(refused.WaitForExit(Server().startLimitMs), 2);
        EXPECT_EQ(refused.Output(), "");
    }
    constexpr std::uint16_t PORT = MATCH_PORT + 1;
    std::vector<std::string> command = Server().command;
    command.insert(command.end(), {"--port", std::to_string(PORT), "--pace", "16"});
    ChildProcess paced(command);
    ASSERT_TRUE(paced.Started());
    ASSERT_TRUE(paced.WaitForOutputEnding(Line("Server is started."), Server().startLimitMs))
        << paced.Output();
    Socket player1 = ::ConnectPlayer(PORT, RECEIVE_LIMIT_MS);
    Socket player2 = ::ConnectPlayer(PORT, RECEIVE_LIMIT_MS);
    ::ExpectStartWord(player1, RECEIVE_LIMIT_MS);
    ::ExpectStartWord(player2, RECEIVE_LIMIT_MS);
    const ZoneInfo fromPlayer1 = MakePatternRecord(1);
    ASSERT_TRUE(SendZoneInfo(player1, fromPlayer1));
    ::ExpectRecord(player2, fromPlayer1, RECEIVE_LIMIT_MS);
    ::ExpectRecord(player1, MakeEmptyZoneInfo(0, 0, ZONE_PLAYING), RECEIVE_LIMIT_MS);
    EXPECT_TRUE(paced.WaitForOutputEnding(SENT, RECEIVE_LIMIT_MS)) << paced.Output();
    NetClose(player1);
    NetClose(player2);
}
