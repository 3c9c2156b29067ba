// The network thread on the scripted sockets, with its peers open once the script is over, so that
// the test adds the server's bytes as it goes (ScriptedArrive). With the default pace the thread's
// longest wait is lengthened to a minute: a record that goes out or is applied within the test's
// limits was started by the ring or the arrival, not by the wait's time. Every wait for the
// thread's work polls with a limit.
#include "client/match/MatchRecords.h"
#include "client/net/NetworkThread.h"
#include "platform/fake/ScriptedNet.h"
#include "platform/fake/ScriptedProcess.h"
#include "shared/ZoneInfo.h"
#include "tests/support/NetTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr auto LIMIT = 20s;

std::atomic<int> recordsAnnounced{0};

void AnnounceRecord() {
    recordsAnnounced.fetch_add(1);
}

// Polls `done` every millisecond for at most LIMIT; whether it came to hold.
bool Within(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + LIMIT;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A clock whose sleeps each wait until the test lets one pass, and are noted.
class GatedClock final : public Clock {
  public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void Sleep(std::chrono::milliseconds pause) override {
        std::unique_lock<std::mutex> hold(lock);
        pauses.push_back(pause);
        moved.notify_all();
        moved.wait(hold, [this] { return allowed > 0 || opened; });
        if (allowed > 0) {
            --allowed;
        }
    }
    // Lets one sleep end.
    void LetOnePass() {
        const std::lock_guard<std::mutex> hold(lock);
        ++allowed;
        moved.notify_all();
    }
    // Every sleep from now on ends at once (before the thread is stopped).
    void Open() {
        const std::lock_guard<std::mutex> hold(lock);
        opened = true;
        moved.notify_all();
    }
    std::vector<std::chrono::milliseconds> Pauses() {
        const std::lock_guard<std::mutex> hold(lock);
        return pauses;
    }

  private:
    std::mutex lock;
    std::condition_variable moved;
    std::vector<std::chrono::milliseconds> pauses;
    int allowed = 0;
    bool opened = false;
};

class ScriptedNetworkThread : public ::testing::Test {
  protected:
    void SetUp() override {
        ScriptedNetReset({}, ScriptEnd::PEERS_STAY_OPEN);
        ScriptedProcessReset();
        recordsAnnounced.store(0);
        InitMatchRecords(match);
        link = MakeNetworkLink(ScriptedConnection(0), match, false);
        network.recordApplied = AnnounceRecord;
        network.longestWait = 60s;
    }
    void TearDown() override {
        StopNetworkThread(network, link);
        ScriptedNetReset({});
    }

    static std::size_t RecordsSent() { return ScriptedSent(0).size() / ZONE_INFO_BYTES; }

    void MarkOwnWell(std::int32_t value) {
        std::lock_guard<std::mutex> hold(match.matchLock);
        match.sharedMatch.records[0].cells[0] = value;
        match.sharedMatch.records[0].changed = 1;
    }

    Match match;
    NetworkLink link;
    NetworkThread network;
    GatedClock clock;
};

TEST_F(ScriptedNetworkThread, ARingSendsTheChangedRecordAtOnce) {
    // changed starts at 1, so a ring is all it takes for the first record.
    ASSERT_TRUE(StartNetworkThread(network, link, clock));
    WakeNetworkThread(network);
    ASSERT_TRUE(Within([] { return RecordsSent() == 1; }));
    for (std::int32_t value = 1; value <= 3; ++value) {
        MarkOwnWell(value);
        WakeNetworkThread(network);
        ASSERT_TRUE(Within([value] {
            return RecordsSent() == static_cast<std::size_t>(value) + 1;
        })) << "record "
            << value;
    }
    const std::vector<std::uint8_t> sent = ScriptedSent(0);
    // cells[0] of the last record: word 1, little-endian.
    EXPECT_EQ(sent[3 * ZONE_INFO_BYTES + 4], 3);
    EXPECT_TRUE(clock.Pauses().empty()) << "the default pace never sleeps on the clock";
}

TEST_F(ScriptedNetworkThread, AnArrivingRecordIsAppliedAndAnnouncedAtOnce) {
    ASSERT_TRUE(StartNetworkThread(network, link, clock));
    for (int seed = 1; seed <= 3; ++seed) {
        ScriptedArrive(Arrival{0, ArrivalKind::BYTES, RecordBytes({MakePatternRecord(seed)})});
        ASSERT_TRUE(Within([seed] { return recordsAnnounced.load() == seed; })) << seed;
        std::lock_guard<std::mutex> hold(match.matchLock);
        EXPECT_EQ(match.sharedMatch.records[1].cells[7], MakePatternRecord(seed).cells[7]);
    }
    // A loss that comes makes the own result won.
    ScriptedArrive(Arrival{0, ArrivalKind::BYTES, RecordBytes({MakePatternRecord(4, ZONE_LOST)})});
    ASSERT_TRUE(Within([] { return recordsAnnounced.load() == 4; }));
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_WON);
}

TEST_F(ScriptedNetworkThread, StopEndsAThreadThatWaitsWithoutEndingTheProcess) {
    ASSERT_TRUE(StartNetworkThread(network, link, clock));
    WakeNetworkThread(network);
    ASSERT_TRUE(Within([] { return RecordsSent() == 1; }));
    auto stopped = std::async(std::launch::async, [this] { StopNetworkThread(network, link); });
    EXPECT_EQ(stopped.wait_for(LIMIT), std::future_status::ready);
    int status = -1;
    EXPECT_FALSE(ScriptedProcessEnded(0ms, status));
    EXPECT_FALSE(network.wakeup.IsValid()) << "the stop closes the wake-up";
}

TEST_F(ScriptedNetworkThread, AServerThatClosesEndsNothingAndTheRingsStillSend) {
    ASSERT_TRUE(StartNetworkThread(network, link, clock));
    ScriptedArrive(Arrival{0, ArrivalKind::CLOSE, {}});
    WakeNetworkThread(network);
    ASSERT_TRUE(Within([] { return RecordsSent() == 1; }));
    MarkOwnWell(9);
    WakeNetworkThread(network);
    ASSERT_TRUE(Within([] { return RecordsSent() == 2; }));
    int status = -1;
    EXPECT_FALSE(ScriptedProcessEnded(0ms, status));
}

// The fixed pace: each cycle follows a sleep of 15 ms on the clock, and a ring is not heard.
TEST_F(ScriptedNetworkThread, TheFixedPaceSleepsFifteenMillisecondsBeforeEachCycle) {
    network.pace = ClientPace::FIXED_15;
    ASSERT_TRUE(StartNetworkThread(network, link, clock));
    EXPECT_FALSE(network.wakeup.IsValid()) << "no wake-up to ring";
    ASSERT_TRUE(Within([this] { return clock.Pauses().size() == 1; }));
    EXPECT_EQ(RecordsSent(), 0u) << "nothing before the first sleep has passed";
    clock.LetOnePass();
    ASSERT_TRUE(Within([this] { return clock.Pauses().size() == 2; }));
    EXPECT_EQ(RecordsSent(), 1u);
    MarkOwnWell(5);
    WakeNetworkThread(network);
    ScriptedArrive(Arrival{0, ArrivalKind::BYTES, RecordBytes({MakePatternRecord(2)})});
    clock.LetOnePass();
    ASSERT_TRUE(Within([this] { return clock.Pauses().size() == 3; }));
    EXPECT_EQ(RecordsSent(), 2u);
    EXPECT_EQ(recordsAnnounced.load(), 1);
    EXPECT_EQ(clock.Pauses(), (std::vector<std::chrono::milliseconds>{15ms, 15ms, 15ms}));
    clock.Open();
}

} // namespace
