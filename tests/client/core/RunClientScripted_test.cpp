// RunClient as a whole on the fakes, the sockets included: the scripted server sends the opening
// bytes, and a hand clock that moves 100 ms at each frame pause decides when the window closes.

#include "client/core/ClientMain.h"
#include "client/core/ClientRun.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/Textures.h"
#include "client/rules/Zone.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/RecordingGraphics.h"
#include "platform/fake/ScriptedInput.h"
#include "platform/fake/ScriptedNet.h"
#include "shared/ManualClock.h"
#include "shared/Protocol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

constexpr std::int64_t FRAME_STEP_TICKS = 100;

class RunClientScripted : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeWindowReset();
        FakeGfxReset();
        ResetScriptedInput();
        folder = std::filesystem::temp_directory_path() /
                 ("run_client_scripted_" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "Config.txt") << "127.0.0.1\n";
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
        ScriptedNetReset({});
    }

    // The hand clock: each frame pause of the main thread moves it 100 ms, and the first pause at
    // or after `closeAtTicks` scripts the window's close, which the next frame takes before its
    // gravity step. The network thread's pauses are real and leave the clock alone.
    class ClosingAt final : public Clock {
      public:
        explicit ClosingAt(std::int64_t closeAt) : closeAtTicks(closeAt) {}
        TimePoint Now() override { return manual.Now(); }
        void Sleep(milliseconds time) override {
            if (std::this_thread::get_id() != mainThread) {
                RealClock().Sleep(time);
                return;
            }
            manual.Advance(milliseconds(FRAME_STEP_TICKS));
            const std::int64_t now = (ticks += FRAME_STEP_TICKS);
            if (now >= closeAtTicks && !closed) {
                closed = true;
                FakeWindowScriptMessage(WndMessage{WindowHandle{1}, WND_MSG_CLOSE, 0, 0});
            }
        }

      private:
        ManualClock manual{ManualClock::Sleeps::KEEP_TIME};
        const std::int64_t closeAtTicks;
        const std::thread::id mainThread = std::this_thread::get_id();
        std::int64_t ticks = 0; // milliseconds moved so far; main thread only
        bool closed = false;    // main thread only
    };

    std::filesystem::path folder;
    std::filesystem::path previous;
};

struct SpeedCase {
    const char* name;
    std::int64_t closeAtTicks; // the last gravity step sees 100 ms less
    std::int32_t rowAfter; // the first piece starts at row 0, and each gravity step drops it one
};

class NegativeSpeedByte : public RunClientScripted,
                          public ::testing::WithParamInterface<SpeedCase> {};

// 0xFE is -2: the gravity interval is 1.5 s, so no gravity step has come after 1.3 s of play and
// one has after 1.7 s. (0.5 s, the interval of speed 0, would give two steps by 1.3 s; 0xFE read
// as 254 a step at every frame.)
TEST_P(NegativeSpeedByte, GivesASpeedOfMinusTwoAndAGravityIntervalOfOneAndAHalfSeconds) {
    const SpeedCase& c = GetParam();
    ScriptedNetReset({Arrival{0, ArrivalKind::BYTES, {0xFE}},
                      Arrival{0, ArrivalKind::BYTES, {0x00, 0x00, 0x00, 0x00}}});
    ClosingAt clock(c.closeAtTicks);
    ClientRun run;
    EXPECT_EQ(RunClient(run, clock, milliseconds(60000)), 0);
    EXPECT_EQ(run.match.zones[0].speed, -2);
    EXPECT_EQ(run.match.zones[0].row, c.rowAfter);
    EXPECT_EQ(ScriptedConnectPort(), MATCH_PORT);
    const Ipv4Address address = ScriptedConnectAddress();
    EXPECT_EQ(std::vector<int>(std::begin(address.bytes), std::end(address.bytes)),
              (std::vector<int>{127, 0, 0, 1}));
}

INSTANTIATE_TEST_SUITE_P(Gravity, NegativeSpeedByte,
                         ::testing::Values(SpeedCase{"NoStepAfterOnePointThreeSeconds", 1400, 0},
                                           SpeedCase{"OneStepAfterOnePointSevenSeconds", 1800, 1}),
                         [](const ::testing::TestParamInfo<SpeedCase>& testCase) {
                             return testCase.param.name;
                         });

} // namespace
