// Watchers of the relay in process, on a free loopback port, with real sockets: two players, a
// client that watches and then plays, one that only waits, and one that only watches. The test
// thread drives the cycles; the openings run on a thread of their own, as they block in accepts.

#include "server/MatchRelay.h"
#include "shared/ManualClock.h"
#include "shared/MessageIo.h"
#include "tests/server/RecordingConsole.h"
#include "tests/support/NetTestKit.h"
#include "tests/support/PlayerExpectations.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int RECEIVE_LIMIT_MS = 5000;
constexpr std::size_t FRAME_BYTES = 1632;
constexpr int CYCLES_LIMIT = 200;

const Bytes WATCH_THEN_PLAY_HELLO = {'T', 'W', 'W', 'A', 'T', 'C', 'H', 1};
const Bytes WATCH_ONLY_HELLO = {'T', 'W', 'W', 'A', 'T', 'C', 'H', 2};

Bytes Frame(std::uint8_t kind, std::uint8_t place, std::uint8_t watchers, const ZoneInfo& first,
            const ZoneInfo& second) {
    Bytes bytes = {'T', 'W', 'W', 'F', 1, kind, place, watchers};
    const Bytes records = RecordBytes({first, second});
    bytes.insert(bytes.end(), records.begin(), records.end());
    return bytes;
}

// The next frame the watcher is sent, or nothing when none came in time.
std::optional<Bytes> NextFrame(Socket watcher) {
    Bytes frame(FRAME_BYTES);
    if (RecvWithin(watcher, frame, RECEIVE_LIMIT_MS) != FRAME_BYTES) {
        return std::nullopt;
    }
    return frame;
}

// Reads frames until one equals `expected`; false when the stream ends or gives other frames for
// longer than a few dozen.
bool SeesFrame(Socket watcher, const Bytes& expected) {
    for (int i = 0; i < CYCLES_LIMIT; ++i) {
        const std::optional<Bytes> frame = NextFrame(watcher);
        if (!frame) {
            return false;
        }
        if (*frame == expected) {
            return true;
        }
    }
    return false;
}

class RelayWatchersTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (opening.joinable()) {
            opening.join();
        }
        relay.reset();
        for (Socket socket : {player1, player2, watcher, waiting, onlyWatcher}) {
            NetClose(socket);
        }
    }

    void StartOpening() {
        opening = std::thread([this] { relay->WaitForPlayers(); });
    }

    void OpenFirstMatch() {
        RelaySettings settings{0, std::chrono::milliseconds(300)};
        settings.playerInterval = std::chrono::milliseconds(0);
        settings.pauseWhenOver = false;
        settings.watchersLimit = 8;
        relay = std::make_unique<MatchRelay>(settings, console.Bind(), clock);
        StartOpening();
        ASSERT_NE(WaitUntilListening([this] { return relay->ListeningPort(); }), 0);
        player1 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
        player2 = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
        opening.join();
        ExpectStartWord(player1, RECEIVE_LIMIT_MS);
        ExpectStartWord(player2, RECEIVE_LIMIT_MS);
    }

    // Player 1 sends the record, one cycle relays it: player 2 is sent it, and player 1 player
    // 2's record, which is still empty.
    void RelayFromPlayerOne(const ZoneInfo& record) {
        ASSERT_TRUE(SendZoneInfo(player1, record));
        ASSERT_TRUE(relay->RunCycle());
        ExpectRecord(player2, record, RECEIVE_LIMIT_MS);
        ExpectRecord(player1, MakeEmptyZoneInfo(0, 0, ZONE_PLAYING), RECEIVE_LIMIT_MS);
    }

    RecordingConsole console;
    ManualClock clock;
    std::unique_ptr<MatchRelay> relay;
    std::thread opening;
    Socket player1;
    Socket player2;
    Socket watcher;
    Socket waiting;
    Socket onlyWatcher;
};

} // namespace

TEST_F(RelayWatchersTest, WatchersSeeEveryPairLiveAndTheQueueTakesTheNextMatchsSeats) {
    OpenFirstMatch();
    watcher = ConnectLoopback(relay->ListeningPort());
    waiting = ConnectLoopback(relay->ListeningPort());
    onlyWatcher = ConnectLoopback(relay->ListeningPort());
    ASSERT_TRUE(SendWhole(watcher, WATCH_THEN_PLAY_HELLO));
    ASSERT_TRUE(SendWhole(onlyWatcher, WATCH_ONLY_HELLO));

    // Until both have been taken in, cycles relay player 1's records.
    const ZoneInfo empty = MakeEmptyZoneInfo(0, 0, ZONE_PLAYING);
    int seed = 1;
    for (; seed < CYCLES_LIMIT && !ReadableWithin(onlyWatcher, 0); ++seed) {
        RelayFromPlayerOne(MakePatternRecord(seed));
        ReadableWithin(onlyWatcher, 20);
    }
    ASSERT_LT(seed, CYCLES_LIMIT) << console.Log();

    // A record from a watcher changes nothing the players are sent.
    ASSERT_TRUE(SendZoneInfo(onlyWatcher, MakePatternRecord(77, ZONE_WON)));
    const ZoneInfo fromOne = MakePatternRecord(500);
    const ZoneInfo fromTwo = MakePatternRecord(600);
    RelayFromPlayerOne(fromOne);
    ASSERT_TRUE(SendZoneInfo(player2, fromTwo));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(player1, fromTwo, RECEIVE_LIMIT_MS);
    EXPECT_TRUE(StaysSilent(waiting, 100)) << "a client that sent nothing is a waiting player";

    // The watcher came first and plays next; the waiting client second; the other only watches.
    EXPECT_TRUE(SeesFrame(watcher, Frame(1, 1, 2, fromOne, fromTwo)));
    EXPECT_TRUE(SeesFrame(onlyWatcher, Frame(1, 0, 2, fromOne, fromTwo)));

    // Both players leave; the next match is the watcher's and the waiting client's.
    NetClose(player1);
    NetClose(player2);
    player1 = Socket{};
    player2 = Socket{};
    for (int i = 0; i < CYCLES_LIMIT && !relay->BothPlayersGone(); ++i) {
        ASSERT_TRUE(relay->RunCycle());
    }
    ASSERT_TRUE(relay->BothPlayersGone());
    relay->NextMatch();
    StartOpening();
    EXPECT_TRUE(SeesFrame(watcher, Frame(3, 1, 2, empty, empty)));
    ExpectSpeedByte(watcher, RECEIVE_LIMIT_MS);
    ExpectSpeedByte(waiting, RECEIVE_LIMIT_MS);
    opening.join();
    ExpectStartWord(watcher, RECEIVE_LIMIT_MS);
    ExpectStartWord(waiting, RECEIVE_LIMIT_MS);

    // The one who only watches watches the new match from its start.
    const ZoneInfo next = MakePatternRecord(900);
    ASSERT_TRUE(SendZoneInfo(watcher, next));
    ASSERT_TRUE(relay->RunCycle());
    ExpectRecord(waiting, next, RECEIVE_LIMIT_MS);
    EXPECT_TRUE(SeesFrame(onlyWatcher, Frame(1, 0, 1, next, empty))) << console.Log();
}
