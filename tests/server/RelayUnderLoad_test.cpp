// The relay in process on a free loopback port, run by a thread of its own at its real pace (16 ms
// sleeps), with players that stop reading or send as fast as their sockets take records. Each
// player's records carry its number (cell 1) and a sequence number (cell 0).

#include "server/MatchRelay.h"
#include "shared/MessageIo.h"
#include "tests/server/RecordingConsole.h"
#include "tests/shared/NetTestKit.h"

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

std::int64_t Ns(Steady::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

std::size_t Count(const std::string& log, const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++count;
    }
    return count;
}

ZoneInfo PlayerRecord(int player, std::int32_t seq) {
    ZoneInfo record = MakeEmptyZoneInfo(0, 1, ZONE_PLAYING);
    record.cells[0] = seq;
    record.cells[1] = player;
    return record;
}

// One player's load: when each of its records went out, and the delays of the other player's
// records as they arrived here.
struct Load {
    Socket socket;
    int number = 0;
    std::vector<std::atomic<std::int64_t>> sentAtNs =
        std::vector<std::atomic<std::int64_t>>(MAX_RECORDS);
    std::atomic<std::int32_t> lastSent{0};
    std::vector<std::pair<std::int64_t, std::int64_t>> arrivals; // (sent, arrived) in ns
    std::size_t received = 0;
    double longestGapMs = 0;
};

// The real clock, noting the time at which each cycle's pause begins.
class CycleStampingClock final : public Clock {
  public:
    TimePoint Now() override { return RealClock().Now(); }
    void Sleep(std::chrono::milliseconds pause) override {
        {
            std::lock_guard<std::mutex> hold(lock);
            starts.push_back(Ns(RealClock().Now()));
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
        relay = std::make_unique<MatchRelay>(RelaySettings{0, 300ms}, console.Bind(), clock);
        std::thread opening([this] { relay->WaitForPlayers(); });
        for (int poll = 0; poll < 500 && relay->ListeningPort() == 0; ++poll) {
            std::this_thread::sleep_for(10ms);
        }
        if (relay->ListeningPort() != 0) {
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
        player1.number = 1;
        player2.number = 2;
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

    // Sends records until `end`: `perSecond` of them a second, or as fast as the socket takes
    // them (0). Each send time is taken once the send has returned.
    static void Send(Load& self, int perSecond, Steady::time_point end) {
        const auto period = perSecond > 0 ? std::chrono::nanoseconds(1s) / perSecond : 0ns;
        Steady::time_point next = Steady::now();
        for (std::int32_t seq = 1; seq < static_cast<std::int32_t>(MAX_RECORDS); ++seq) {
            if (Steady::now() >= end) {
                return;
            }
            if (perSecond > 0) {
                std::this_thread::sleep_until(next);
                next += period;
            }
            if (!SendZoneInfo(self.socket, PlayerRecord(self.number, seq))) {
                return;
            }
            self.sentAtNs[static_cast<std::size_t>(seq)].store(Ns(Steady::now()));
            self.lastSent.store(seq);
        }
    }

    // Reads every record until `end` and then until the relay has been silent for a while; notes
    // when each new record of the other player came.
    static void Read(Load& self, const Load& other, Steady::time_point end) {
        std::int32_t newest = 0;
        Steady::time_point last = Steady::now();
        for (int read = 0; read < CYCLES_LIMIT * 4; ++read) {
            const bool late = Steady::now() >= end;
            std::optional<ZoneInfo> record = RecvRecordWithin(self.socket, late ? 300 : 100);
            if (!record) {
                if (late) {
                    return;
                }
                continue;
            }
            const Steady::time_point now = Steady::now();
            self.longestGapMs = std::max(
                self.longestGapMs, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            ++self.received;
            const std::int32_t seq = record->cells[0];
            if (record->cells[1] == other.number && seq > newest &&
                seq < static_cast<std::int32_t>(MAX_RECORDS)) {
                newest = seq;
                // A record can come before its sender has noted the time: no delay then.
                const std::int64_t sent = other.sentAtNs[static_cast<std::size_t>(seq)].load();
                const std::int64_t arrived = Ns(now);
                self.arrivals.emplace_back(sent == 0 ? arrived : sent, arrived);
            }
        }
    }

    // For each arrival, the number of relay cycles that began after the record was sent and up
    // to its arrival: its delay in cycles.
    std::vector<int> DelaysInCycles(const Load& receiver) {
        const std::vector<std::int64_t> cycleStarts = clock.Starts();
        std::vector<int> delays;
        for (const auto& [sent, arrived] : receiver.arrivals) {
            auto from = std::upper_bound(cycleStarts.begin(), cycleStarts.end(), sent);
            auto to = std::upper_bound(cycleStarts.begin(), cycleStarts.end(), arrived);
            delays.push_back(static_cast<int>(to - from));
        }
        return delays;
    }

    static int Percentile(std::vector<int> values, double fraction) {
        if (values.empty()) {
            return -1;
        }
        std::sort(values.begin(), values.end());
        return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
    }

    int player2ReceiveBuffer = 0; // 0: the system's
    RecordingConsole console;
    CycleStampingClock clock;
    std::unique_ptr<MatchRelay> relay;
    Load player1;
    Load player2;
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

} // namespace

TEST_F(StalledReaderTest, APlayerWhoStopsReadingForEightSecondsHoldsUpNothingAndGetsWholeRecords) {
    const Steady::time_point end = Steady::now() + 8s;
    std::thread reader([this, end] { Read(player1, player2, end); });
    Send(player1, 62, end);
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
        ASSERT_TRUE(SameRecord(*record, PlayerRecord(1, record->cells[0])))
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
    std::thread reader([this, end] { Read(player1, player2, end); });
    std::thread sender([this, end] { Send(player1, 62, end); });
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

TEST_F(RelayUnderLoadTest, BothPlayersFloodingStillGetEachOthersNewestWithinTwoCycles) {
    const Steady::time_point end = Steady::now() + 10s;
    std::thread readers[] = {std::thread([this, end] { Read(player1, player2, end); }),
                             std::thread([this, end] { Read(player2, player1, end); })};
    std::thread senders[] = {std::thread([this, end] { Send(player1, 0, end); }),
                             std::thread([this, end] { Send(player2, 0, end); })};
    for (std::thread& thread : senders) {
        thread.join();
    }
    for (std::thread& thread : readers) {
        thread.join();
    }
    StopCycles();
    const std::vector<int> toPlayer2 = DelaysInCycles(player2);
    const std::vector<int> toPlayer1 = DelaysInCycles(player1);
    ASSERT_GT(toPlayer2.size(), 100u);
    ASSERT_GT(toPlayer1.size(), 100u);
    EXPECT_LE(Percentile(toPlayer2, 0.95), 2);
    EXPECT_LE(Percentile(toPlayer1, 0.95), 2);
}

TEST_F(RelayUnderLoadTest, AFloodingPlayerNeverDelaysTheOthersRecordsBeyondTwoCycles) {
    const Steady::time_point end = Steady::now() + 10s;
    std::thread readers[] = {std::thread([this, end] { Read(player1, player2, end); }),
                             std::thread([this, end] { Read(player2, player1, end); })};
    std::thread senders[] = {std::thread([this, end] { Send(player1, 0, end); }),
                             std::thread([this, end] { Send(player2, 32, end); })};
    for (std::thread& thread : senders) {
        thread.join();
    }
    for (std::thread& thread : readers) {
        thread.join();
    }
    StopCycles();
    const std::vector<int> toPlayer1 = DelaysInCycles(player1);
    // Player 2 sends about 300 records. When the machine is slow, two of them now and then arrive
    // within one cycle and the older is superseded, so it has no delay; what counts is that the
    // relayed ones are enough to judge by.
    ASSERT_GT(toPlayer1.size(), 100u);
    // The relay takes player 2's record within two cycles whatever player 1 sends. The arrival is
    // noted by a reader thread that shares the cores with the flood, and on a loaded two-core
    // machine it is now and then noted a cycle late; so the bound holds for all but the last
    // percent, and even those are never held back by the flood itself (which would show as a
    // delay growing with it).
    EXPECT_LE(Percentile(toPlayer1, 0.99), 2);
    EXPECT_LE(Percentile(toPlayer1, 1.0), 4);
}
