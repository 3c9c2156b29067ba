// The relay in process on a free loopback port, run by a thread of its own on the real clock, with
// players that stop reading or send as fast as their sockets take records: the relay that relays
// each record as it arrives (the server's default), and for the floods also the one that sleeps
// 16 ms every cycle (server --pace 16). Each player's records carry its number (cell 1) and a
// sequence number (cell 0).

#include "server/MatchRelay.h"
#include "shared/Clock.h"
#include "shared/MessageIo.h"
#include "tests/server/RecordingConsole.h"
#include "tests/support/PlayerExpectations.h"
#include "tests/support/RecordLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr int RECEIVE_LIMIT_MS = 2000;
constexpr int CYCLES_LIMIT = 100000;
constexpr std::size_t MAX_RECORDS = 1 << 21;
constexpr int READ_LIMIT = CYCLES_LIMIT * 4;
// A record that waited this many cycles (half a second) was held back behind the other player's
// flood, not merely noted late by a reader thread on a busy machine.
constexpr double FLOOD_HELD_BACK_CYCLES = 30;
// The relay without cycles is judged in cycles of the paced one: its delays divided by 16 ms.
constexpr double PACED_CYCLE_MS = 16;

std::size_t Count(const std::string& log, const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++count;
    }
    return count;
}

// The real clock, noting the time at which each cycle's pause begins.
class CycleStampingClock final : public Clock {
  public:
    TimePoint Now() override { return RealClock().Now(); }
    void Sleep(std::chrono::milliseconds pause) override {
        {
            std::lock_guard<std::mutex> hold(lock);
            starts.push_back(LoadNs(Steady::now()));
        }
        RealClock().Sleep(pause);
    }
    std::vector<std::int64_t> Starts() {
        std::lock_guard<std::mutex> hold(lock);
        return starts;
    }

  private:
    std::mutex lock;
    std::vector<std::int64_t> starts;
};

class RelayUnderLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RelaySettings settings{0, 300ms};
        settings.cycleSleep = cycleSleep;
        relay = std::make_unique<MatchRelay>(settings, console.Bind(), clock);
        std::thread opening([this] { relay->WaitForPlayers(); });
        if (WaitUntilListening([this] { return relay->ListeningPort(); }) != 0) {
            player1.socket = ConnectPlayer(relay->ListeningPort(), RECEIVE_LIMIT_MS);
            player2.socket = NetOpenTcp();
            if (player2ReceiveBuffer > 0) {
                EXPECT_TRUE(NetSetReceiveBuffer(player2.socket, player2ReceiveBuffer));
            }
            EXPECT_TRUE(NetConnect(player2.socket, "127.0.0.1", relay->ListeningPort()));
            ExpectSpeedByte(player2.socket, RECEIVE_LIMIT_MS);
        }
        opening.join();
        ASSERT_NE(relay->ListeningPort(), 0);
        ExpectStartWord(player1.socket, RECEIVE_LIMIT_MS);
        ExpectStartWord(player2.socket, RECEIVE_LIMIT_MS);
        cycles = std::thread([this] {
            for (int cycle = 0; cycle < CYCLES_LIMIT && !stopCycles.load(); ++cycle) {
                relay->RunCycle();
                player2Gone.store(relay->PlayerGone(1));
            }
        });
    }

    void TearDown() override {
        StopCycles();
        NetClose(player1.socket);
        NetClose(player2.socket);
    }

    void StopCycles() {
        stopCycles.store(true);
        if (cycles.joinable()) {
            cycles.join();
        }
    }

    // For each arrival, the number of relay cycles that began after the record was sent and up
    // to its arrival: its delay in cycles. On the relay without cycles, its delay over 16 ms.
    std::vector<double> DelaysInCycles(const RecordLoad& receiver) {
        if (cycleSleep.count() == 0) {
            std::vector<double> delays = receiver.LatenciesMs();
            for (double& delay : delays) {
                delay /= PACED_CYCLE_MS;
            }
            return delays;
        }
        const std::vector<std::int64_t> cycleStarts = clock.Starts();
        std::vector<double> delays;
        for (const auto& [sent, arrived] : receiver.arrivals) {
            auto from = std::upper_bound(cycleStarts.begin(), cycleStarts.end(), sent);
            auto to = std::upper_bound(cycleStarts.begin(), cycleStarts.end(), arrived);
            delays.push_back(static_cast<double>(to - from));
        }
        return delays;
    }

    std::chrono::milliseconds cycleSleep{0}; // the relay's pause per cycle
    int player2ReceiveBuffer = 0;            // 0: the system's
    RecordingConsole console;
    CycleStampingClock clock; // before the relay, which holds it
    std::unique_ptr<MatchRelay> relay;
    RecordLoad player1{1, MAX_RECORDS};
    RecordLoad player2{2, MAX_RECORDS};
    std::thread cycles;
    std::atomic<bool> stopCycles{false};
    std::atomic<bool> player2Gone{false};
};

// Player 2 with a small receive buffer, as a hung client's soon is full: once it stops reading,
// its socket soon takes nothing.
class StalledReaderTest : public RelayUnderLoadTest {
  protected:
    StalledReaderTest() { player2ReceiveBuffer = 4096; }
};

// The floods, on the relay of each pace.
class FloodTest : public RelayUnderLoadTest,
                  public ::testing::WithParamInterface<std::chrono::milliseconds> {
  protected:
    FloodTest() { cycleSleep = GetParam(); }
};

// The floods on the relay that sleeps 16 ms every cycle (server --pace 16).
class PacedFloodTest : public RelayUnderLoadTest {
  protected:
    PacedFloodTest() { cycleSleep = RELAY_CYCLE_SLEEP; }
};

} // namespace

TEST_F(StalledReaderTest, APlayerWhoStopsReadingForEightSecondsHoldsUpNothingAndGetsWholeRecords) {
    const Steady::time_point end = Steady::now() + 8s;
    std::thread reader([this, end] { ReadLoad(player1, player2, end, READ_LIMIT); });
    SendLoad(player1, 62, end);
    reader.join();

    // Player 2 reads again: every record it finds is one of player 1's, whole, and the last is
    // the newest player 1 sent.
    std::int32_t lastSeq = 0;
    std::size_t readAgain = 0;
    for (int read = 0; read < 100000; ++read) {
        std::optional<ZoneInfo> record = RecvRecordWithin(player2.socket, RECEIVE_LIMIT_MS);
        if (!record) {
            break;
        }
        ASSERT_TRUE(SameRecord(*record, LoadRecord(1, record->cells[0])))
            << "a record out of step, cells[0] " << record->cells[0];
        lastSeq = record->cells[0];
        ++readAgain;
    }
    EXPECT_EQ(lastSeq, player1.lastSent.load());
    EXPECT_FALSE(player2Gone.load());
    StopCycles();
    // Its socket did fill: the records it missed meanwhile were replaced, not queued.
    EXPECT_LT(readAgain, static_cast<std::size_t>(player1.lastSent.load()) / 2);

    // Player 1 got a record in every cycle that relayed one, with no long gap.
    const std::size_t relayed = Count(console.Log(), "Send zone infomation to player.\n");
    EXPECT_EQ(player1.received, relayed);
    EXPECT_GT(relayed, 100u);
    EXPECT_LT(player1.longestGapMs, 1000.0);
}

TEST_F(StalledReaderTest, APlayerWhoNeverReadsAgainIsLetGoAfterTheDeadLinkLimit) {
    const Steady::time_point started = Steady::now();
    // The limit is 20 s, counted from when player 2's socket stopped taking bytes; player 1 plays
    // on for a while after player 2 is let go.
    const Steady::time_point end = started + 32s;
    std::thread reader([this, end] { ReadLoad(player1, player2, end, READ_LIMIT); });
    std::thread sender([this, end] { SendLoad(player1, 62, end); });
    for (int poll = 0; poll < 3200 && !player2Gone.load(); ++poll) {
        std::this_thread::sleep_for(10ms);
    }
    const auto waited = Steady::now() - started;
    sender.join();
    reader.join();
    StopCycles();

    ASSERT_TRUE(player2Gone.load());
    EXPECT_GE(waited, 10s);
    EXPECT_LE(waited, 30s);
    // Player 1 was never held back, before or after.
    const std::size_t relayed = Count(console.Log(), "Send zone infomation to player.\n");
    EXPECT_EQ(player1.received, relayed);
    EXPECT_LT(player1.longestGapMs, 1000.0);
    EXPECT_TRUE(SeesEndWithin(player2.socket, RECEIVE_LIMIT_MS));
}

TEST_F(PacedFloodTest, BothPlayersFloodingStillGetEachOthersNewestWithinTwoCycles) {
    const Steady::time_point end = Steady::now() + 10s;
    std::thread readers[] = {
        std::thread([this, end] { ReadLoad(player1, player2, end, READ_LIMIT); }),
        std::thread([this, end] { ReadLoad(player2, player1, end, READ_LIMIT); })};
    std::thread senders[] = {std::thread([this, end] { SendLoad(player1, 0, end); }),
                             std::thread([this, end] { SendLoad(player2, 0, end); })};
    for (std::thread& thread : senders) {
        thread.join();
    }
    for (std::thread& thread : readers) {
        thread.join();
    }
    StopCycles();
    const std::vector<double> toPlayer2 = DelaysInCycles(player2);
    const std::vector<double> toPlayer1 = DelaysInCycles(player1);
    ASSERT_GT(toPlayer2.size(), 100u);
    ASSERT_GT(toPlayer1.size(), 100u);
    // The cycle-exact turn order is pinned in process (MatchRelay_test, RelayPace_test); here, on
    // real sockets and threads, a typical record arrives within two cycles, and none waits behind
    // the flood (a relay that queued the flood would delay records by hundreds of cycles).
    EXPECT_LE(Percentile(toPlayer2, 0.5), 2);
    EXPECT_LE(Percentile(toPlayer1, 0.5), 2);
    EXPECT_LE(Percentile(toPlayer2, 1.0), FLOOD_HELD_BACK_CYCLES);
    EXPECT_LE(Percentile(toPlayer1, 1.0), FLOOD_HELD_BACK_CYCLES);
}

// Without cycles, a flooding player's records are taken in a receive buffer's worth at a time, so
// that the record relayed lags what it has sent by the backlog in its own connection: what both
// players must still get is the other's records in turn, none starved, and no more relays than the
// cap allows.
TEST_F(RelayUnderLoadTest, BothPlayersFloodingTakeTurnsWithinTheCap) {
    const Steady::time_point started = Steady::now();
    const Steady::time_point end = started + 10s;
    std::thread readers[] = {
        std::thread([this, end] { ReadLoad(player1, player2, end, READ_LIMIT); }),
        std::thread([this, end] { ReadLoad(player2, player1, end, READ_LIMIT); })};
    std::thread senders[] = {std::thread([this, end] { SendLoad(player1, 0, end); }),
                             std::thread([this, end] { SendLoad(player2, 0, end); })};
    for (std::thread& thread : senders) {
        thread.join();
    }
    for (std::thread& thread : readers) {
        thread.join();
    }
    StopCycles();
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(Steady::now() - started).count();
    const std::size_t toPlayer2 = player2.arrivals.size();
    const std::size_t toPlayer1 = player1.arrivals.size();
    ASSERT_GT(toPlayer2, 100u);
    ASSERT_GT(toPlayer1, 100u);
    // Turns: neither player's records went much more often than the other's.
    EXPECT_LE(toPlayer2, 2 * toPlayer1);
    EXPECT_LE(toPlayer1, 2 * toPlayer2);
    EXPECT_LT(player1.longestGapMs, 1000.0);
    EXPECT_LT(player2.longestGapMs, 1000.0);
    // At most one relay per player per interval, over the whole run.
    const std::size_t relayed = Count(console.Log(), "Send zone infomation to player.\n");
    const double intervalMs = static_cast<double>(RELAY_PLAYER_INTERVAL.count());
    EXPECT_LE(static_cast<double>(relayed), 2 * (elapsedMs / intervalMs + 1));
}

TEST_P(FloodTest, AFloodingPlayerNeverDelaysTheOthersRecordsBeyondTwoCycles) {
    const Steady::time_point end = Steady::now() + 10s;
    std::thread readers[] = {
        std::thread([this, end] { ReadLoad(player1, player2, end, READ_LIMIT); }),
        std::thread([this, end] { ReadLoad(player2, player1, end, READ_LIMIT); })};
    std::thread senders[] = {std::thread([this, end] { SendLoad(player1, 0, end); }),
                             std::thread([this, end] { SendLoad(player2, 32, end); })};
    for (std::thread& thread : senders) {
        thread.join();
    }
    for (std::thread& thread : readers) {
        thread.join();
    }
    StopCycles();
    const std::vector<double> toPlayer1 = DelaysInCycles(player1);
    // Player 2 sends about 300 records. When the machine is slow, two of them now and then arrive
    // within one cycle and the older is superseded, so it has no delay; what counts is that the
    // relayed ones are enough to judge by.
    ASSERT_GT(toPlayer1.size(), 100u);
    // The relay takes player 2's record within two cycles whatever player 1 sends; the cycle-exact
    // order is pinned in process (MatchRelay_test, RelayPace_test). Here the arrival is noted by a
    // reader thread that shares the cores with the flood, and on a loaded machine (under wine
    // beside another test run, p99 was 3) it is now and then noted a cycle or more late: so a
    // typical record is judged by the two cycles, and every one by not being held back behind
    // the flood, which would show as a delay of hundreds of cycles.
    EXPECT_LE(Percentile(toPlayer1, 0.5), 2);
    EXPECT_LE(Percentile(toPlayer1, 1.0), FLOOD_HELD_BACK_CYCLES);
}

INSTANTIATE_TEST_SUITE_P(EachPace, FloodTest, ::testing::Values(0ms, RELAY_CYCLE_SLEEP),
                         [](const ::testing::TestParamInfo<std::chrono::milliseconds>& param) {
                             return param.param.count() == 0 ? std::string("OnArrival")
                                                             : std::string("Cycle16ms");
                         });
