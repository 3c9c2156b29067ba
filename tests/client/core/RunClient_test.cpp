// The client's whole start-up, frame loop and shutdown through RunClient, against the recording
// window, graphics and input fakes, with real sockets: the test plays the server on 127.0.0.1 at
// the match port.
#include "client/core/ClientMain.h"
#include "client/core/ClientRun.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Textures.h"
#include "client/rules/Zone.h"
#include "platform/Socket.h"
#include "platform/fake/FakeFrameWait.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/RecordingGraphics.h"
#include "platform/fake/ScriptedInput.h"
#include "shared/ManualClock.h"
#include "shared/Protocol.h"
#include "tests/support/OneClientServer.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;
using Steady = std::chrono::steady_clock;

class RunClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetClient();
        std::ofstream(folder.Path() / "Config.txt") << "127.0.0.1\n";
    }

    static void ResetClient() {
        FakeFrameWaitReset();
        FakeWindowReset();
        FakeGfxReset();
        ResetScriptedInput();
    }

    static void ScriptClose() {
        FakeWindowScriptMessage(WndMessage{WindowHandle{1}, WND_MSG_CLOSE, 0, 0});
    }

    // A clock (the real one unless another is given) whose first frame pause on the thread that
    // made it (a frame wait, or a sleep with the fixed pace) scripts the close: the close is then
    // taken by the second frame, whatever the start-up's waits took before. The network thread's
    // pauses are left alone. It counts its readings, and tells whether the first frame has come.
    class ClosingAtTheFirstFrame final : public Clock {
      public:
        explicit ClosingAtTheFirstFrame(Clock& time = RealClock()) : inner(time) {
            FakeFrameWaitPasses([this](milliseconds, FrameWaitEnd) { FramePaused(); });
        }
        ~ClosingAtTheFirstFrame() override { FakeFrameWaitPasses(nullptr); }
        ClosingAtTheFirstFrame(const ClosingAtTheFirstFrame&) = delete;
        ClosingAtTheFirstFrame& operator=(const ClosingAtTheFirstFrame&) = delete;
        TimePoint Now() override {
            readings.fetch_add(1);
            return inner.Now();
        }
        void Sleep(milliseconds pause) override {
            FramePaused();
            inner.Sleep(pause);
        }
        void FramePaused() {
            if (std::this_thread::get_id() == mainThread && !framed.load()) {
                framed.store(true);
                ScriptClose();
            }
        }
        long Readings() const { return readings.load(); }
        bool FirstFrameCame() const { return framed.load(); }

      private:
        Clock& inner;
        const std::thread::id mainThread = std::this_thread::get_id();
        std::atomic<long> readings{0};
        std::atomic<bool> framed{false};
    };

    // The frames of play that were presented: those that drew a quad (the wells' backgrounds,
    // drawn also without a picture). A frame of words before the match draws none here, as the
    // client's folder has no glyph sheet.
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

    // The client's folder, with its Config.txt: the current directory while the test runs, and
    // removed after it.
    ScratchFolder folder;
    InFolder here{folder.Path()};
};

// No device of any kind: the message on standard output and status 1, before any connection.
TEST_F(RunClientTest, NoGraphicsDeviceEndsWithItsMessageAndStatusOne) {
    struct Case {
        const char* what;
        bool failCreateSystem;
        std::vector<GfxResult> createDeviceResults;
    };
    const std::vector<Case> cases = {
        {"no graphics system", true, {}},
        {"every device refused",
         false,
         {GFX_ERR_NOT_AVAILABLE, GFX_ERR_NOT_AVAILABLE, GFX_ERR_NOT_AVAILABLE,
          GFX_ERR_NOT_AVAILABLE}},
    };
    for (const Case& c : cases) {
        ResetClient();
        FakeGfxScriptToFollow().failCreateSystem = c.failCreateSystem;
        FakeGfxScriptToFollow().createDeviceResults = c.createDeviceResults;
        ::testing::internal::CaptureStdout();
        int status = RunClient(RealClock(), milliseconds(100));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "failed to initialize dx9 device\n")
            << c.what;
        EXPECT_EQ(status, 1) << c.what;
    }
}

// No window: the window system's reason on standard output and status 1, before any device is made
// or any connection tried.
TEST_F(RunClientTest, NoWindowEndsWithTheWindowSystemsReasonAndStatusOne) {
    struct Case {
        const char* what;
        FakeWindowFailures failures;
        const char* printed;
    };
    const std::vector<Case> cases = {
        {"the class cannot be registered",
         {true, false, "no display :7"},
         "cannot create the window: no display :7\n"},
        {"the window cannot be created",
         {false, true, "BadAlloc (insufficient resources)"},
         "cannot create the window: BadAlloc (insufficient resources)\n"},
    };
    for (const Case& c : cases) {
        ResetClient();
        FakeWindowFailuresToReport() = c.failures;
        ::testing::internal::CaptureStdout();
        int status = RunClient(RealClock(), milliseconds(100));
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed) << c.what;
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_TRUE(FakeGfxCalls().empty()) << c.what;
        EXPECT_EQ(FakeWindowCalls().back(), "WndFailureReason()") << c.what;
    }
}

// A server that takes the client on but never sends its speed byte: the window is still served,
// so closing it ends the client with status 0. The closed window is left to the process's end.
TEST_F(RunClientTest, ClosingTheWindowWhileTheSpeedByteIsAwaitedEndsWithStatusZero) {
    OneClientServer server({});
    ASSERT_TRUE(server.Listening());
    ScriptClose();
    EXPECT_EQ(RunClient(RealClock(), milliseconds(100)), 0);
    EXPECT_FALSE(FakeWindowFind(WindowHandle{1})->destroyed);
    EXPECT_EQ(Presents(), 0) << "no frame before the match";
}

// Player 1 waits for the start word until an opponent comes; the window is served meanwhile, so
// closing it ends the client with status 0 long before the wait would end, and no match starts.
TEST_F(RunClientTest, ClosingTheWindowWhileTheStartWordIsAwaitedEndsWithStatusZero) {
    OneClientServer server({0x05});
    ASSERT_TRUE(server.Listening());
    ScriptClose();
    Steady::time_point start = Steady::now();
    ClientRun run;
    EXPECT_EQ(RunClient(run, RealClock(), milliseconds(120000)), 0);
    EXPECT_LT(Steady::now() - start, milliseconds(60000));
    EXPECT_EQ(run.match.zones[0].speed, 5) << "the close came before the speed byte was taken";
    EXPECT_FALSE(FakeWindowFind(WindowHandle{1})->destroyed);
    EXPECT_EQ(Presents(), 0) << "no frame: the match never started";
}

// The speed byte comes and the start word does not: after the wait the match starts alone, and
// the frame loop runs until the window is closed.
TEST_F(RunClientTest, WithoutTheStartWordTheMatchStartsAloneAfterTheWait) {
    OneClientServer server({0x00});
    ASSERT_TRUE(server.Listening());
    Steady::time_point start = Steady::now();
    ClosingAtTheFirstFrame clock;
    EXPECT_EQ(RunClient(clock, milliseconds(1500)), 0);
    EXPECT_GE(Steady::now() - start, milliseconds(1500));
    EXPECT_EQ(Presents(), 2) << "the first frame and the one that took the close";
}

// The program's wait, on a clock moved by hand from another thread: 59.9 s after the speed byte
// the client still waits (it has looked at the clock since), and at 60.1 s the match starts alone.
TEST_F(RunClientTest, TheProgramsWaitForTheStartWordIsSixtySecondsOnTheClock) {
    OneClientServer server({0x00});
    ASSERT_TRUE(server.Listening());
    ManualClock manual(ManualClock::Sleeps::KEEP_TIME);
    ClosingAtTheFirstFrame clock(manual);
    // Waits with a limit of 20 s until `done` holds; false when it never did.
    const auto within = [](const std::function<bool()>& done) {
        const Steady::time_point end = Steady::now() + milliseconds(20000);
        while (!done()) {
            if (Steady::now() >= end) {
                return false;
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
        return true;
    };
    std::thread mover([&] {
        // The wait has begun once it reads the clock more than once.
        EXPECT_TRUE(within([&] { return clock.Readings() >= 2; })) << "the wait never began";
        manual.Advance(milliseconds(59900));
        const long seen = clock.Readings();
        EXPECT_TRUE(within([&] { return clock.Readings() >= seen + 2 || clock.FirstFrameCame(); }));
        EXPECT_FALSE(clock.FirstFrameCame()) << "the match started before 60 s";
        manual.Advance(milliseconds(200));
        EXPECT_TRUE(within([&] { return clock.FirstFrameCame(); }))
            << "no match within 20 s of the clock passing 60 s";
    });
    const int status = RunClient(clock);
    mover.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Presents(), 2) << "the first frame and the one that took the close";
}

// With the start word the match starts at once, long before the wait would end.
TEST_F(RunClientTest, TheStartWordStartsTheMatchAtOnce) {
    OneClientServer server({0x00, 0x00, 0x00, 0x00, 0x00});
    ASSERT_TRUE(server.Listening());
    Steady::time_point start = Steady::now();
    ClosingAtTheFirstFrame clock;
    EXPECT_EQ(RunClient(clock, milliseconds(120000)), 0);
    EXPECT_LT(Steady::now() - start, milliseconds(60000));
    EXPECT_EQ(Presents(), 2);
}

} // namespace
