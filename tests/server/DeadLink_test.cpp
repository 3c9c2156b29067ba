// Links that die without a word: the built server program and the client's network code in three
// network namespaces on a bridge (server, player 1, player 2), and one host cut off with nftables
// so that every packet to or from it is dropped. Needs root, ip, ss and nft.

#include "shared/MessageIo.h"
#include "shared/Protocol.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NetLab.h"
#include "tests/support/PlayerExpectations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int RECEIVE_LIMIT_MS = 5000;
constexpr int SERVER_HOST = 0;
constexpr int PLAYER1_HOST = 1;
constexpr int PLAYER2_HOST = 2;

class DeadLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(lab.Ready()) << "the namespaces could not be made (root, ip)";
        server = std::make_unique<ChildProcess>(lab.CommandIn(SERVER_HOST, {GAME_SERVER_PROGRAM}));
        ASSERT_TRUE(server->WaitForOutputEnding("Server is started.\n", RECEIVE_LIMIT_MS));
    }

    void TearDown() override {
        NetClose(player1);
        NetClose(player2);
        server.reset();
        client.reset();
        if (!configDir.empty()) {
            std::filesystem::remove_all(configDir);
        }
    }

    // A player on its host, connected to the server and past the speed byte.
    Socket ConnectFrom(int host) {
        Socket player = lab.OpenTcpIn(host);
        EXPECT_TRUE(NetConnect(player, lab.Address(SERVER_HOST).c_str(), MATCH_PORT));
        ExpectSpeedByte(player, RECEIVE_LIMIT_MS);
        return player;
    }

    // Sends player 2's records a few times a second for at most `limit` and reads what it is
    // sent, until `done` says so; the longest time it went without a record.
    template <typename Done>
    double PlayAsPlayer2Until(Done done, std::chrono::seconds limit) {
        const Clock::time_point end = Clock::now() + limit;
        Clock::time_point lastRecord = Clock::now();
        double longestGapMs = 0;
        for (int seed = 1; Clock::now() < end && !done(); ++seed) {
            EXPECT_TRUE(SendZoneInfo(player2, MakePatternRecord(seed)));
            // Everything that has come, one record at a time.
            for (int read = 0; read < 100; ++read) {
                std::optional<ZoneInfo> record = RecvRecordWithin(player2, 50);
                if (!record) {
                    break;
                }
                lastToPlayer2 = record;
                lastRecord = Clock::now();
            }
            const double gapMs =
                std::chrono::duration<double, std::milli>(Clock::now() - lastRecord).count();
            longestGapMs = gapMs > longestGapMs ? gapMs : longestGapMs;
        }
        return longestGapMs;
    }

    std::optional<ZoneInfo> lastToPlayer2; // the record that player 2 was sent last
    NetLab lab{"i11"};
    std::unique_ptr<ChildProcess> server;
    std::unique_ptr<ChildProcess> client;
    std::filesystem::path configDir;
    Socket player1;
    Socket player2;
};

} // namespace

TEST_F(DeadLinkTest, ACutOffPlayerIsDroppedWithinThirtySecondsAndTheOtherWinsAndPlaysOn) {
    player1 = ConnectFrom(PLAYER1_HOST);
    player2 = ConnectFrom(PLAYER2_HOST);
    ExpectStartWord(player1, RECEIVE_LIMIT_MS);
    ExpectStartWord(player2, RECEIVE_LIMIT_MS);
    ASSERT_TRUE(server->WaitForOutputEnding("Game Start!\n", RECEIVE_LIMIT_MS));
    ASSERT_EQ(lab.ConnectionsTo(SERVER_HOST, PLAYER1_HOST), 1);

    ASSERT_TRUE(lab.CutOff(PLAYER1_HOST));
    const Clock::time_point cut = Clock::now();
    Clock::time_point lastCheck = cut;
    Clock::time_point dropped{};
    auto playerOneDropped = [&] {
        // ss is asked twice a second, not after every record.
        if (Clock::now() - lastCheck < 500ms) {
            return false;
        }
        lastCheck = Clock::now();
        if (lab.ConnectionsTo(SERVER_HOST, PLAYER1_HOST) == 0) {
            dropped = Clock::now();
            return true;
        }
        return false;
    };
    const double gapUntilDropMs = PlayAsPlayer2Until(playerOneDropped, 40s);
    ASSERT_NE(dropped, Clock::time_point{}) << "the server still holds player 1 after 40 s";
    EXPECT_LE(dropped - cut, 30s);
    EXPECT_LT(gapUntilDropMs, 2000.0);

    // Player 2 still gets a record every cycle it sends one: player 1's well (it sent none), lost.
    const double gapAfterMs = PlayAsPlayer2Until([] { return false; }, 3s);
    EXPECT_LT(gapAfterMs, 2000.0);
    ASSERT_TRUE(lastToPlayer2.has_value());
    EXPECT_TRUE(SameRecord(*lastToPlayer2, MakeEmptyZoneInfo(0, 0, ZONE_LOST)));
    EXPECT_TRUE(server->WaitForOutputHolding("Game is over!", RECEIVE_LIMIT_MS));
    EXPECT_TRUE(server->IsRunning());
}

// With nothing relayed to the player who is cut off, the relay's own watch never starts: only the
// socket's dead-link limit (20 s) drops that player, about 20 s after the link last carried
// anything, which was just before the cut.
TEST_F(DeadLinkTest, ACutOffPlayerIsDroppedByTheSocketsLimitAloneWhileTheOtherSendsNothing) {
    player1 = ConnectFrom(PLAYER1_HOST);
    player2 = ConnectFrom(PLAYER2_HOST);
    ExpectStartWord(player1, RECEIVE_LIMIT_MS);
    ExpectStartWord(player2, RECEIVE_LIMIT_MS);
    ASSERT_TRUE(server->WaitForOutputEnding("Game Start!\n", RECEIVE_LIMIT_MS));
    ASSERT_EQ(lab.ConnectionsTo(SERVER_HOST, PLAYER1_HOST), 1);

    ASSERT_TRUE(lab.CutOff(PLAYER1_HOST));
    const Clock::time_point cut = Clock::now();
    Clock::time_point dropped{};
    // ss is asked twice a second; player 2 only listens meanwhile. Nothing is relayed until the
    // server finds player 1 gone, and then at once: a record that comes marks the drop too.
    std::optional<ZoneInfo> record;
    for (const Clock::time_point end = cut + 40s; Clock::now() < end;) {
        if (lab.ConnectionsTo(SERVER_HOST, PLAYER1_HOST) == 0) {
            dropped = Clock::now();
            break;
        }
        record = RecvRecordWithin(player2, 500);
        if (record) {
            dropped = Clock::now();
            break;
        }
    }
    ASSERT_NE(dropped, Clock::time_point{}) << "the server still holds player 1 after 40 s";
    EXPECT_GE(dropped - cut, 15s) << "dropped before the limit";
    EXPECT_LE(dropped - cut, 30s) << "dropped long after the limit";

    // The leave decides the match at once: player 2 is sent player 1's well (it sent none), lost.
    if (!record) {
        record = RecvRecordWithin(player2, RECEIVE_LIMIT_MS);
    }
    ASSERT_TRUE(record.has_value()) << "player 2 was not told of the leave";
    EXPECT_TRUE(SameRecord(*record, MakeEmptyZoneInfo(0, 0, ZONE_LOST)));
    EXPECT_TRUE(server->WaitForOutputHolding("Game is over!", RECEIVE_LIMIT_MS));
    EXPECT_TRUE(server->IsRunning());
}

TEST_F(DeadLinkTest, AClientWhoseServerIsCutOffEndsWithinThirtySecondsWithStatusZero) {
    char dirTemplate[] = "/tmp/i11-link-client-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    configDir = dirTemplate;
    {
        std::FILE* config = std::fopen((configDir / "Config.txt").c_str(), "w");
        ASSERT_NE(config, nullptr);
        std::fprintf(config, "%s\n", lab.Address(SERVER_HOST).c_str());
        std::fclose(config);
    }
    // As player 1, from its own host, in the directory with its Config.txt.
    const std::string launch = "cd '" + configDir.string() + "' && exec " +
                               EnterCommand(lab.Namespace(PLAYER1_HOST)) + " " +
                               GAME_LINK_CLIENT_PROGRAM;
    client = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", launch});
    ASSERT_TRUE(server->WaitForOutputEnding("Player 1 is Connected\n", RECEIVE_LIMIT_MS));
    player2 = ConnectFrom(PLAYER2_HOST);
    ExpectStartWord(player2, RECEIVE_LIMIT_MS);
    ASSERT_TRUE(server->WaitForOutputEnding("Game Start!\n", RECEIVE_LIMIT_MS));
    // The match runs: the client's first record reaches player 2.
    std::optional<ZoneInfo> fromClient = RecvRecordWithin(player2, RECEIVE_LIMIT_MS);
    ASSERT_TRUE(fromClient.has_value());
    EXPECT_TRUE(client->IsRunning());

    ASSERT_TRUE(lab.CutOff(SERVER_HOST));
    const Clock::time_point cut = Clock::now();
    const int status = client->WaitForExit(40000);
    const auto took = Clock::now() - cut;
    // A failed receive (or send) ends the client with status 0.
    EXPECT_EQ(status, 0);
    EXPECT_LE(took, 30s);
}
