// The last well of a player who leaves mid-match, as the network cycle sends it: a thread runs the
// real cycle on a scripted connection whose server stays silent, as the client's network thread
// does, while the main thread leaves.

#include "client/match/LeavingWell.h"
#include "client/match/MatchRecords.h"
#include "client/net/NetworkCycle.h"
#include "client/rules/Zone.h"
#include "platform/fake/ScriptedNet.h"
#include "shared/ManualClock.h"
#include "shared/WireFormat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class LeavingWellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitZones(match.zones, match.pieceDraw);
        InitMatchRecords(match);
        // A stack of two rows, and the falling piece in the top rows, just after its spawn.
        for (int cell = 0; cell < 20; ++cell) {
            match.zones[0].cells[cell] = 3;
        }
        match.zones[0].row = SPAWN_ROW;
        // What the frame loop last published: the stack with the piece stamped in.
        std::lock_guard<std::mutex> hold(match.matchLock);
        for (int cell = 0; cell < 20; ++cell) {
            match.sharedMatch.records[0].cells[cell] = 3;
        }
        match.sharedMatch.records[0].cells[CellIndex(0, 4)] = 1;
        ScriptedNetReset({}, ScriptEnd::PEERS_STAY_OPEN);
        link = MakeNetworkLink(ScriptedConnection(0), match, false);
    }
    void TearDown() override { ScriptedNetReset({}); }

    // The network thread: cycles until stopped, a bounded number of times.
    void StartCycles() {
        cycles = std::thread([this] {
            for (int cycle = 0; cycle < 100000 && !stop.load(); ++cycle) {
                RealClock().Sleep(std::chrono::milliseconds(1));
                RunNetworkCycle(link);
            }
        });
    }
    void StopCycles() {
        stop.store(true);
        cycles.join();
    }

    static std::vector<ZoneInfo> Sent() {
        const std::vector<std::uint8_t> bytes = ScriptedSent(0);
        std::vector<ZoneInfo> records;
        for (std::size_t at = 0; at + ZONE_INFO_BYTES <= bytes.size(); at += ZONE_INFO_BYTES) {
            ZoneInfoWire wire;
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), ZONE_INFO_BYTES,
                        wire.begin());
            records.push_back(DecodeZoneInfo(wire));
        }
        return records;
    }

    Match match;
    NetworkLink link;
    std::thread cycles;
    std::atomic<bool> stop{false};
};

TEST_F(LeavingWellTest, AnUndecidedMatchIsLeftWithTheStackAloneAsTheLastWellSent) {
    StartCycles();
    const bool sent = SendLeavingWell(match, RealClock());
    StopCycles();
    ASSERT_TRUE(sent);
    const std::vector<ZoneInfo> records = Sent();
    ASSERT_FALSE(records.empty());
    const ZoneInfo& last = records.back();
    for (int cell = 0; cell < WELL_CELLS; ++cell) {
        ASSERT_EQ(last.cells[cell], cell < 20 ? 3 : EMPTY_CELL) << "cell " << cell;
    }
    EXPECT_EQ(last.result, ZONE_PLAYING);
}

TEST_F(LeavingWellTest, ADecidedMatchIsLeftAsItStands) {
    {
        std::lock_guard<std::mutex> hold(match.matchLock);
        StoreOwnResult(match.sharedMatch, ZONE_WON);
        match.sharedMatch.records[0].changed = 0;
    }
    EXPECT_FALSE(SendLeavingWell(match, RealClock()));
    EXPECT_EQ(match.sharedMatch.records[0].cells[CellIndex(0, 4)], 1) << "the well is untouched";
    EXPECT_EQ(match.sharedMatch.records[0].changed, 0);
}

// No network thread takes the record: the leave waits its limit in pauses, and no more of them.
TEST_F(LeavingWellTest, WithoutANetworkThreadTheWaitEndsAfterItsPauses) {
    ManualClock clock(ManualClock::Sleeps::KEEP_TIME);
    EXPECT_FALSE(SendLeavingWell(match, clock, std::chrono::milliseconds(30)));
    EXPECT_EQ(clock.Pauses().size(), 30u);
}

} // namespace
