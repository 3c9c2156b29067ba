// Hosting match after match in process, on a free loopback port, with real sockets as players:
// the relay runs HostMatches on a thread of its own, and the test plays both sides.

#include "server/MatchHost.h"
#include "server/MatchRelay.h"
#include "shared/MessageIo.h"
#include "tests/server/RecordingConsole.h"
#include "tests/support/PlayerExpectations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int RECEIVE_LIMIT_MS = 5000;

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

class HostTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (host.joinable()) {
            host.join();
        }
        for (Socket socket : sockets) {
            NetClose(socket);
        }
    }

    // Starts hosting `matches` matches on a thread and waits until the relay listens.
    void StartHosting(int matches) {
        RelaySettings settings{0, 300ms};
        settings.pauseWhenOver = false;
        relay = std::make_unique<MatchRelay>(settings, console.Bind(), RealClock());
        host = std::thread([this, matches] { hostStatus = HostMatches(*relay, matches); });
        ASSERT_NE(WaitUntilListening([this] { return relay->ListeningPort(); }), 0);
    }

    Socket Keep(Socket socket) {
        sockets.push_back(socket);
        return socket;
    }

    Socket ConnectPlayer() {
        return Keep(::ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS));
    }

    // Player `loser` tops out; each side then has the decided records.
    static void Decide(Socket loser, Socket winner, int seed) {
        const ZoneInfo lost = MakePatternRecord(seed, ZONE_LOST);
        ASSERT_TRUE(SendZoneInfo(loser, lost));
        ExpectRecord(winner, lost, RECEIVE_LIMIT_MS);
        const std::optional<ZoneInfo> toLoser = RecvRecordWithin(loser, RECEIVE_LIMIT_MS);
        ASSERT_TRUE(toLoser.has_value());
        EXPECT_EQ(toLoser->result, ZONE_WON);
    }

    // Both players leave by ending their sending side only: each can still see the server close
    // its connection, which it does once both have gone.
    static void BothLeaveAndSeeTheServerClose(Socket first, Socket second,
                                              RecordingConsole* console) {
        NetShutdownSend(first);
        NetShutdownSend(second);
        EXPECT_TRUE(SeesEndWithin(first, RECEIVE_LIMIT_MS));
        EXPECT_TRUE(SeesEndWithin(second, RECEIVE_LIMIT_MS));
        if (::testing::Test::HasFailure()) {
            std::fprintf(stderr, "relay console:\n%s\n", console->Log().c_str());
        }
    }

    RecordingConsole console;
    std::unique_ptr<MatchRelay> relay;
    std::thread host;
    std::atomic<int> hostStatus{-1};
    std::vector<Socket> sockets;
};

} // namespace

TEST_F(HostTest, HostsTwoMatchesInARowWithTheNextPlayersWaitingInTheListenQueue) {
    StartHosting(2);
    const Socket first1 = ConnectPlayer();
    const Socket first2 = ConnectPlayer();
    ExpectStartWord(first1, RECEIVE_LIMIT_MS);
    ExpectStartWord(first2, RECEIVE_LIMIT_MS);

    // A client that comes while the match runs is in the listen queue: connected, sent nothing.
    const Socket waiting = Keep(ConnectLoopback(relay->ListeningPort()));
    ASSERT_TRUE(waiting.IsValid());
    Decide(first1, first2, 1);
    bool readable = true;
    ASSERT_EQ(NetSelectReadable(&waiting, 1, &readable, 0), 0);
    EXPECT_TRUE(
        console.WaitUntilLogEndsWith("Send zone infomation to player.\n", RECEIVE_LIMIT_MS));
    EXPECT_EQ(Occurrences(console.Log(), "Game is over!\n"), 1u);

    BothLeaveAndSeeTheServerClose(first1, first2, &console);

    // The waiting client is the next match's player 1, with the same opening bytes.
    ExpectSpeedByte(waiting, RECEIVE_LIMIT_MS);
    const Socket second2 = ConnectPlayer();
    ExpectStartWord(waiting, RECEIVE_LIMIT_MS);
    ExpectStartWord(second2, RECEIVE_LIMIT_MS);
    // Nothing of the first match is left: player 2's first record goes to player 1 as sent, and
    // player 1's empty record comes back.
    const ZoneInfo fresh = MakePatternRecord(7);
    ASSERT_TRUE(SendZoneInfo(second2, fresh));
    ExpectRecord(waiting, fresh, RECEIVE_LIMIT_MS);
    ExpectRecord(second2, MakeEmptyZoneInfo(0, 0, ZONE_PLAYING), RECEIVE_LIMIT_MS);
    Decide(second2, waiting, 2);
    BothLeaveAndSeeTheServerClose(waiting, second2, &console);

    host.join();
    EXPECT_EQ(hostStatus.load(), 0);
    const std::string log = console.Log();
    EXPECT_EQ(log.rfind("Server is started.\nPlayer 1 is Connected\nPlayer 2 is Connected\n"
                        "Game Start!\n",
                        0),
              0u);
    EXPECT_EQ(Occurrences(log, "Server is started.\n"), 1u);
    EXPECT_EQ(Occurrences(log, "Player 1 is Connected\n"), 2u);
    EXPECT_EQ(Occurrences(log, "Player 2 is Connected\n"), 2u);
    EXPECT_EQ(Occurrences(log, "Game Start!\n"), 2u);
    EXPECT_EQ(Occurrences(log, "Game is over!\n"), 2u);
    EXPECT_EQ(Occurrences(log, "[pause]"), 0u);
    EXPECT_EQ(Occurrences(log, "[read]"), 0u);
}

// A match in which both leave before anything is decided is over for hosting as well: the first
// to leave loses it, and the second's leave ends it.
TEST_F(HostTest, BothLeavingAnUndecidedMatchEndsIt) {
    StartHosting(2);
    const Socket first1 = ConnectPlayer();
    const Socket first2 = ConnectPlayer();
    ExpectStartWord(first1, RECEIVE_LIMIT_MS);
    ExpectStartWord(first2, RECEIVE_LIMIT_MS);
    BothLeaveAndSeeTheServerClose(first1, first2, &console);

    const Socket second1 = ConnectPlayer();
    const Socket second2 = ConnectPlayer();
    ExpectStartWord(second1, RECEIVE_LIMIT_MS);
    ExpectStartWord(second2, RECEIVE_LIMIT_MS);
    BothLeaveAndSeeTheServerClose(second1, second2, &console);
    host.join();
    EXPECT_EQ(hostStatus.load(), 0);
    EXPECT_EQ(Occurrences(console.Log(), "Game Start!\n"), 2u);
}
