// The relay's answers on its LAN port, in process, with real sockets: a UDP searcher and TCP
// players on the loopback. The LAN port is 3003, the namespace's own (each test runs in one of its
// own); the players' port is a free one. The opening runs on a thread of its own, as it blocks
// until both players are there; the test thread drives the cycles.

#include "platform/Datagram.h"
#include "server/MatchRelay.h"
#include "shared/ManualClock.h"
#include "shared/MessageIo.h"
#include "tests/server/RecordingConsole.h"
#include "tests/support/NetTestKit.h"
#include "tests/support/PlayerExpectations.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr int RECEIVE_LIMIT_MS = 2000;
constexpr int SILENCE_MS = 150;
// Wider than the time the answers' rate takes to earn one more answer (a fifth of a second).
constexpr std::chrono::milliseconds QUERY_SPACING{250};
constexpr std::uint16_t LAN_PORT = 3003;
const Ipv4Address LOOPBACK{{127, 0, 0, 1}};
const Bytes QUERY = {'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 1};

// A searcher's UDP socket on a free loopback port.
struct Searcher {
    Searcher() { NetBindUdp(socket, 0); }
    ~Searcher() { NetClose(socket); }
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    bool Send(const Bytes& datagram) const {
        return NetSendTo(socket, datagram.data(), datagram.size(), LOOPBACK, LAN_PORT);
    }

    // The next datagram within the limit, or nothing.
    std::optional<Bytes> Receive(int limitMs) const {
        NetWaitItem item{socket, true};
        if (NetWait(&item, 1, limitMs) != 1) {
            return std::nullopt;
        }
        std::array<std::uint8_t, 64> buffer{};
        Ipv4Address from;
        std::uint16_t fromPort = 0;
        const std::ptrdiff_t length =
            NetRecvFromNow(socket, buffer.data(), buffer.size(), from, fromPort);
        if (length < 0) {
            return std::nullopt;
        }
        return Bytes(buffer.begin(), buffer.begin() + length);
    }

    Socket socket = NetOpenUdp();
};

// The reply a server on `port` sends in `state` (1, 2 or 3), written out.
Bytes Reply(std::uint8_t state, std::uint16_t port) {
    return {'T',
            'W',
            'A',
            'N',
            1,
            state,
            static_cast<std::uint8_t>(port & 0xFF),
            static_cast<std::uint8_t>(port >> 8)};
}

class RelayLanTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(NetStartup()); }

    void TearDown() override {
        if (opening.joinable()) {
            opening.join();
        }
        NetClose(player1);
        NetClose(player2);
        relay.reset();
        NetCleanup();
    }

    // The relay on `settings` and `relayClock`, with the LAN port, waiting for players.
    void StartRelay(std::string_view logEnd = "Server is started.\n", bool nextMatchFollows = false,
                    RelaySettings settings = RelaySettings{0, 300ms},
                    Clock& relayClock = RealClock()) {
        settings.lanPort = LAN_PORT;
        relay = std::make_unique<MatchRelay>(settings, console.Bind(), relayClock);
        relay->SetNextMatchFollows(nextMatchFollows);
        opening = std::thread([this] { relay->WaitForPlayers(); });
        ASSERT_NE(WaitUntilListening([this] { return relay->ListeningPort(); }), 0);
        ASSERT_TRUE(console.WaitUntilLogEndsWith(logEnd, RECEIVE_LIMIT_MS));
    }

    void ExpectAnswer(const Searcher& searcher, std::uint8_t state) {
        ASSERT_TRUE(searcher.Send(QUERY));
        EXPECT_EQ(searcher.Receive(RECEIVE_LIMIT_MS), Reply(state, relay->ListeningPort()));
    }

    std::optional<Bytes> AnswerAfterPlayer1Left(bool nextMatchFollows);

    RecordingConsole console;
    std::unique_ptr<MatchRelay> relay;
    std::thread opening;
    Socket player1;
    Socket player2;
};

} // namespace

TEST_F(RelayLanTest, AnswersWhetherItWaitsForPlayer1OrPlayer2OrIsFull) {
    StartRelay();
    Searcher searcher;
    ExpectAnswer(searcher, 1);
    player1 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
    ASSERT_TRUE(console.WaitUntilLogEndsWith("Player 1 is Connected\n", RECEIVE_LIMIT_MS));
    ExpectAnswer(searcher, 2);
    player2 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
    opening.join();
    ExpectStartWord(player1, RECEIVE_LIMIT_MS);
    ExpectStartWord(player2, RECEIVE_LIMIT_MS);

    // During the match the answer comes from the cycle's wait for data.
    ASSERT_TRUE(searcher.Send(QUERY));
    ASSERT_TRUE(relay->RunCycle());
    EXPECT_EQ(searcher.Receive(RECEIVE_LIMIT_MS), Reply(3, relay->ListeningPort()));
    EXPECT_EQ(console.Log(), "Server is started.\n"
                             "Player 1 is Connected\n"
                             "Player 2 is Connected\n"
                             "Game Start!\n"
                             "No date got.\n");
}

// Both players are in and the match has begun; then player 1 leaves (as its client does on Enter
// once the match is decided): the answer to a searcher after that.
std::optional<Bytes> RelayLanTest::AnswerAfterPlayer1Left(bool nextMatchFollows) {
    StartRelay("Server is started.\n", nextMatchFollows);
    player1 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
    EXPECT_TRUE(console.WaitUntilLogEndsWith("Player 1 is Connected\n", RECEIVE_LIMIT_MS));
    player2 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
    opening.join();
    NetClose(player1);
    for (int cycle = 0; cycle < 20 && !relay->PlayerGone(0); ++cycle) {
        EXPECT_TRUE(relay->RunCycle());
    }
    EXPECT_TRUE(relay->PlayerGone(0));
    Searcher searcher;
    EXPECT_TRUE(searcher.Send(QUERY));
    EXPECT_TRUE(relay->RunCycle());
    return searcher.Receive(RECEIVE_LIMIT_MS);
}

TEST_F(RelayLanTest, WaitsForPlayer1OnceAPlayerHasLeftWhenAnotherMatchFollows) {
    // The first to press Enter for a rematch searches while the other player is still in.
    const std::optional<Bytes> answer = AnswerAfterPlayer1Left(true);
    EXPECT_EQ(answer, Reply(1, relay->ListeningPort()));
}

TEST_F(RelayLanTest, StaysFullOnceAPlayerHasLeftTheLastMatch) {
    const std::optional<Bytes> answer = AnswerAfterPlayer1Left(false);
    EXPECT_EQ(answer, Reply(3, relay->ListeningPort()));
}

// How a player 1 who waits alone leaves: its speed byte read, the connection ends in order; unread,
// closing resets it.
struct LeaveCase {
    const char* name;
    bool readsSpeedByte;
};

class RelayLanLeave : public RelayLanTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(RelayLanLeave, APlayer1WhoLeftAloneIsDroppedWhenAQueryComes) {
    StartRelay();
    Searcher searcher;
    Socket leaver = ConnectLoopback(relay->ListeningPort());
    ASSERT_TRUE(console.WaitUntilLogEndsWith("Player 1 is Connected\n", RECEIVE_LIMIT_MS));
    ExpectAnswer(searcher, 2);
    ASSERT_TRUE(ReadableWithin(leaver, RECEIVE_LIMIT_MS)); // its speed byte has come
    if (GetParam().readsSpeedByte) {
        ExpectSpeedByte(leaver, RECEIVE_LIMIT_MS);
    }
    NetClose(leaver);
    // The end travels apart from the query, and on a loaded machine the loopback may deliver it
    // some milliseconds after the close returns; until it has come, the answer is still 2. The
    // tries are spaced wider than the answers' rate refills, so that none goes unanswered.
    std::optional<Bytes> answer;
    for (int tries = 0; tries < 20 && answer != Reply(1, relay->ListeningPort()); ++tries) {
        if (tries > 0) {
            std::this_thread::sleep_for(QUERY_SPACING);
        }
        ASSERT_TRUE(searcher.Send(QUERY));
        answer = searcher.Receive(RECEIVE_LIMIT_MS);
        EXPECT_TRUE(answer == Reply(1, relay->ListeningPort()) ||
                    answer == Reply(2, relay->ListeningPort()));
    }
    EXPECT_EQ(answer, Reply(1, relay->ListeningPort()));

    // The next client is player 1, waits for an opponent, and plays with the one after it.
    player1 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
    ASSERT_TRUE(console.WaitUntilLogEndsWith("Player 1 is Connected\nPlayer 1 is Connected\n",
                                             RECEIVE_LIMIT_MS));
    ExpectAnswer(searcher, 2);
    player2 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
    opening.join();
    ExpectStartWord(player1, RECEIVE_LIMIT_MS);
    ExpectStartWord(player2, RECEIVE_LIMIT_MS);
    EXPECT_EQ(console.Log(), "Server is started.\n"
                             "Player 1 is Connected\n"
                             "Player 1 is Connected\n"
                             "Player 2 is Connected\n"
                             "Game Start!\n");
}

INSTANTIATE_TEST_SUITE_P(Leaves, RelayLanLeave,
                         ::testing::Values(LeaveCase{"Closes", true}, LeaveCase{"Resets", false}),
                         [](const ::testing::TestParamInfo<LeaveCase>& param) {
                             return param.param.name;
                         });

TEST_F(RelayLanTest, IgnoresWhatIsNoQueryAndStillAnswersTheNext) {
    StartRelay();
    Searcher searcher;
    for (const Bytes& datagram :
         {Bytes{}, Bytes{'T', 'W', 'Q', 'U', 'E', 'R', 'Y'},
          Bytes{'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 1, 0},
          Bytes{'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 2}, Bytes(1400, 'T'), Reply(1, 3003)}) {
        ASSERT_TRUE(searcher.Send(datagram));
        EXPECT_EQ(searcher.Receive(SILENCE_MS), std::nullopt)
            << "a datagram of " << datagram.size() << " bytes was answered";
    }
    ExpectAnswer(searcher, 1);
    player1 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
    player2 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
}

TEST_F(RelayLanTest, AnswersAtMostFiveQueriesAtOnce) {
    StartRelay();
    Searcher searcher;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(searcher.Send(QUERY));
    }
    const auto sent = std::chrono::steady_clock::now();
    int replies = 0;
    while (searcher.Receive(SILENCE_MS)) {
        ++replies;
    }
    // One more each fifth of a second that the answers took (a loaded machine may be slow).
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    EXPECT_GE(replies, 5);
    EXPECT_LE(replies, 5 + static_cast<int>(seconds * 5.0));
    player1 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
    player2 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
}

TEST_F(RelayLanTest, AHeldUdpPortIsToldOnceAndPlayersAreStillTaken) {
    Socket holder = NetOpenUdp();
    ASSERT_TRUE(NetBindUdp(holder, LAN_PORT));
    StartRelay("No answers on the LAN: UDP port 3003 is taken.\n");
    player1 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
    player2 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
    opening.join();
    EXPECT_EQ(console.Log(), "Server is started.\n"
                             "No answers on the LAN: UDP port 3003 is taken.\n"
                             "Player 1 is Connected\n"
                             "Player 2 is Connected\n"
                             "Game Start!\n");
    NetClose(holder);
}

// The relay's watch on a player whose socket has stopped taking bytes, with the program's limits,
// when only queries from the LAN wake its wait: player 1 sends nothing, and player 2 has stopped
// reading and then sending. The clock stands still unless the test moves it, so the bytes waiting
// for player 2 stopped at one known moment. A query wakes the wait 10 s on, and another just
// before the limit; player 2 must then be let go at the limit by the wait's own wake-up, not at
// whatever wakes the wait next (here nothing would for another 10 s, at player 1's silence limit).
TEST_F(RelayLanTest, AStalledPlayerIsLetGoAtTheLimitWhenOnlyQueriesWakeTheWait) {
    ManualClock stillClock(ManualClock::Sleeps::KEEP_TIME);
    StartRelay("Server is started.\n", false, RelaySettings{}, stillClock);
    player1 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
    ASSERT_TRUE(console.WaitUntilLogEndsWith("Player 1 is Connected\n", RECEIVE_LIMIT_MS));
    player2 = NetOpenTcp();
    ASSERT_TRUE(NetSetReceiveBuffer(player2, 4096));
    ASSERT_TRUE(NetConnect(player2, "127.0.0.1", relay->ListeningPort()));
    ExpectSpeedByte(player2, RECEIVE_LIMIT_MS);
    opening.join();
    ExpectStartWord(player1, RECEIVE_LIMIT_MS);
    ExpectStartWord(player2, RECEIVE_LIMIT_MS);
    // Far more than player 2's buffers and the relay's hold take.
    for (int seed = 100; seed < 400; ++seed) {
        ASSERT_TRUE(SendZoneInfo(player2, MakePatternRecord(seed)));
        ASSERT_TRUE(relay->RunCycle());
        ExpectRecord(player1, MakePatternRecord(seed), RECEIVE_LIMIT_MS);
    }
    ASSERT_FALSE(relay->PlayerGone(1));

    std::thread cycles([this] {
        for (int cycle = 0; cycle < 1000 && !relay->BothPlayersGone(); ++cycle) {
            if (!relay->RunCycle()) {
                return;
            }
        }
    });
    Searcher searcher;
    stillClock.Advance(10s);
    ExpectAnswer(searcher, 3);
    EXPECT_TRUE(StaysSilent(player1, SILENCE_MS)) << "let go 10 s before the limit";
    stillClock.Advance(10s - 1ms);
    ExpectAnswer(searcher, 3);
    ZoneInfo lost = MakePatternRecord(399);
    lost.result = ZONE_LOST;
    ExpectRecord(player1, lost, RECEIVE_LIMIT_MS);

    // Both ends found closed end the cycles.
    NetClose(player1);
    NetClose(player2);
    player1 = Socket{};
    player2 = Socket{};
    cycles.join();
    EXPECT_TRUE(relay->PlayerGone(1));
    EXPECT_EQ(relay->RelayMatch().records[0].result, ZONE_WON);
    EXPECT_EQ(relay->RelayMatch().records[1].result, ZONE_LOST);
    relay.reset(); // before the clock it reads
}
