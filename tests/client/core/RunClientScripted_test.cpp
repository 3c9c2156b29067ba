// RunClient as a whole on the fakes, the sockets included: the scripted server sends the opening
// bytes, and a hand clock that moves 100 ms at each frame pause decides when the window closes.

#include "client/core/ClientMain.h"
#include "client/core/ClientRun.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/Textures.h"
#include "client/rules/Zone.h"
#include "platform/fake/FakeFrameWait.h"
#include "platform/fake/FakeTimeline.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/RecordingGraphics.h"
#include "platform/fake/ScriptedInput.h"
#include "platform/fake/ScriptedNet.h"
#include "shared/ManualClock.h"
#include "shared/Protocol.h"
#include "tests/support/ScratchFolder.h"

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
        FakeTimelineReset();
        FakeFrameWaitReset();
        std::ofstream(folder.Path() / "Config.txt") << "127.0.0.1\n";
    }
    void TearDown() override { ScriptedNetReset({}); }

    // The hand clock: each frame pause of the main thread (a frame wait, or a sleep with the fixed
    // pace) moves it 100 ms, and the first pause at or after `closeAtTicks` scripts the window's
    // close, which the next frame takes before its gravity step. The first Present of a frame of
    // play takes `firstPresentTime`: the main thread's first reading after it is that much later (a
    // device that sets itself up at its first draw of the wells). The network thread's pauses are
    // real and leave the clock alone.
    class ClosingAt final : public Clock {
      public:
        explicit ClosingAt(std::int64_t closeAt, milliseconds firstPresent = milliseconds(0))
            : closeAtTicks(closeAt), firstPresentTime(firstPresent) {
            FakeFrameWaitPasses([this](milliseconds limit, FrameWaitEnd) { Sleep(limit); });
        }
        ~ClosingAt() override { FakeFrameWaitPasses(nullptr); }
        ClosingAt(const ClosingAt&) = delete;
        ClosingAt& operator=(const ClosingAt&) = delete;
        TimePoint Now() override {
            if (std::this_thread::get_id() == mainThread && !presented && Presents() > 0) {
                presented = true;
                manual.Advance(firstPresentTime);
            }
            return manual.Now();
        }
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
        const milliseconds firstPresentTime;
        const std::thread::id mainThread = std::this_thread::get_id();
        std::int64_t ticks = 0; // milliseconds moved so far; main thread only
        bool closed = false;    // main thread only
        bool presented = false; // main thread only
    };

    // The frames of play presented so far: those that drew a quad (the wells' backgrounds, drawn
    // also without a picture). The frames of words before the match draw none here, as the
    // client's folder has no glyph sheet. Main thread only, as the recording device.
    static int Presents() {
        int count = 0;
        bool drew = false;
        for (const GfxCall& call : FakeGfxCalls()) {
            drew = drew || call.kind == GfxCallKind::DRAW_PRIMITIVE_UP;
            if (call.kind == GfxCallKind::PRESENT) {
                count += drew ? 1 : 0;
                drew = false;
            }
        }
        return count;
    }

    // Whether the start banner was drawn in the last frame that was presented.
    static bool LastFrameHasTheStartBanner() {
        const std::vector<float> banner = {0, 0,   0, 0, 0.33F, 256, 0,   0, 1, 0.33F,
                                           0, 128, 0, 0, 0,     256, 128, 0, 1, 0};
        const std::vector<GfxCall>& calls = FakeGfxCalls();
        int presentsSeen = 0;
        for (auto call = calls.rbegin(); call != calls.rend() && presentsSeen < 2; ++call) {
            presentsSeen += call->kind == GfxCallKind::PRESENT ? 1 : 0;
            if (presentsSeen == 1 && call->kind == GfxCallKind::DRAW_PRIMITIVE_UP &&
                call->vertices == banner) {
                return true;
            }
        }
        return false;
    }

    // The client's folder, with its Config.txt: the current directory while the test runs, and
    // removed after it.
    ScratchFolder folder;
    InFolder here{folder.Path()};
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

// The whole run at either pace: the same gravity on the hand clock. With the fixed pace the main
// thread sleeps on the clock and never waits for a frame event; by default it is the other way
// round.
TEST_F(RunClientScripted, EitherPaceRunsTheSameMatch) {
    struct Case {
        ClientPace pace;
        bool sleeps;
    };
    for (const Case& c : {Case{ClientPace::EVENTS, false}, Case{ClientPace::FIXED_15, true}}) {
        ScriptedNetReset({Arrival{0, ArrivalKind::BYTES, {0x00}},
                          Arrival{0, ArrivalKind::BYTES, {0x00, 0x00, 0x00, 0x00}}});
        FakeWindowReset();
        FakeGfxReset();
        ResetScriptedInput();
        FakeFrameWaitReset();
        ClosingAt clock(1200);
        ClientRun run;
        run.options.pace = c.pace;
        EXPECT_EQ(RunClient(run, clock, milliseconds(60000)), 0);
        // Speed 0: a step every 0.5 s, so two by the close at 1.2 s.
        EXPECT_EQ(run.match.zones[0].row, 2) << static_cast<int>(c.pace);
        EXPECT_EQ(FakeFrameWaits().empty(), c.sleeps) << static_cast<int>(c.pace);
    }
}

struct BannerCase {
    const char* name;
    std::int64_t closeAtTicks;
    int frames; // presented: the pauses up to the close, and the frame that takes the close
    bool bannerInTheLastFrame;
};

class SlowFirstPresent : public RunClientScripted,
                         public ::testing::WithParamInterface<BannerCase> {};

// The first Present takes 3 s. The banner's four seconds count from the moment that frame was
// presented: the 37th frame, drawn after 3.5 s of frame pauses since, still shows it; the 47th,
// after 4.5 s, no longer does. (Counted from the first frame's start, it would have gone 0.9 s
// after the present.)
TEST_P(SlowFirstPresent, StartBannerStandsFourSecondsFromTheFirstFramesPresent) {
    const BannerCase& c = GetParam();
    ScriptedNetReset({Arrival{0, ArrivalKind::BYTES, {0x00}},
                      Arrival{0, ArrivalKind::BYTES, {0x00, 0x00, 0x00, 0x00}}});
    ClosingAt clock(c.closeAtTicks, milliseconds(3000));
    EXPECT_EQ(RunClient(clock, milliseconds(60000)), 0);
    EXPECT_EQ(Presents(), c.frames);
    EXPECT_EQ(LastFrameHasTheStartBanner(), c.bannerInTheLastFrame);
}

INSTANTIATE_TEST_SUITE_P(
    StartBanner, SlowFirstPresent,
    ::testing::Values(BannerCase{"ShownThreeAndAHalfSecondsAfterThePresent", 3600, 37, true},
                      BannerCase{"GoneFourAndAHalfSecondsAfterThePresent", 4600, 47, false}),
    [](const ::testing::TestParamInfo<BannerCase>& testCase) { return testCase.param.name; });

// The player closes the window during the match. The other player learns that this one has left
// from the end of the connection, so it comes first: the network thread's shutdown of the socket
// and the socket's close, then the input devices, Winsock and the graphics device. The window is
// never destroyed (it goes with the process): destroying it can take long, and nothing waits for
// it.
TEST_F(RunClientScripted, ClosingTheWindowEndsTheConnectionBeforeAnythingElse) {
    ScriptedNetReset({Arrival{0, ArrivalKind::BYTES, {0x00}},
                      Arrival{0, ArrivalKind::BYTES, {0x00, 0x00, 0x00, 0x00}}},
                     ScriptEnd::PEERS_STAY_OPEN);
    ClosingAt clock(1000);
    ClientRun run;
    EXPECT_EQ(RunClient(run, clock, milliseconds(60000)), 0);
    EXPECT_EQ(FakeTimeline(), (std::vector<std::string>{
                                  "NetShutdown",
                                  "NetClose",
                                  "input Unacquire mouse",
                                  "input Unacquire keyboard",
                                  "input Release mouse",
                                  "input Release keyboard",
                                  "input Release system",
                                  "NetCleanup",
                                  "graphics device released",
                              }));
    ASSERT_NE(FakeWindowFind(WindowHandle{1}), nullptr);
    EXPECT_FALSE(FakeWindowFind(WindowHandle{1})->destroyed);
}

} // namespace
