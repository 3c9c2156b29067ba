// A player who went on alone, and the start word that comes later: the frame loop against the
// recording fakes and a clock moved by hand, with the network thread's notes written as that
// thread writes them (under matchLock). The noting itself is tested on the scripted sockets.
#include "client/core/ClientRun.h"
#include "client/core/FrameLoop.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/RenderFrame.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/input/InputDevices.h"
#include "client/match/MatchRecords.h"
#include "client/rules/Zone.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/RecordingGraphics.h"
#include "platform/fake/ScriptedInput.h"
#include "shared/ManualClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

class LateStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeWindowReset();
        FakeGfxReset();
        ResetScriptedInput();
        WindowState& window = run.window;
        ASSERT_TRUE(CreateMainWindow(window, window.windowWidth, window.windowHeight));
        ASSERT_TRUE(SelectRenderer(run.device, window.mainWindow));
        SetUpScene(run.device);
        InitInput(run.input, window.moduleInstance, window.mainWindow);
        InitZones(run.match.zones, run.match.pieceDraw);
        InitMatchRecords(run.match);
        run.match.zones[0].speed = -2; // a gravity interval of 1.5 s
        // The start word did not come within the wait: the match begins alone.
        run.words.waitingForOpponent = true;
        StartFrameLoop(loop, run.match.zones[0], clock);
        SetFrameClock(run.frameClock, clock);
    }
    void TearDown() override {
        ReleaseInput(run.input);
        ReleaseGraphics(run.device);
    }

    bool FrameAfter(double seconds) {
        clock.Advance(std::chrono::microseconds(static_cast<std::int64_t>(seconds * 1e6)));
        FakeGfxClearCalls();
        return RunFrame(loop, run, clock);
    }

    // What the network thread does when the start word's last byte comes.
    void NoteLateStart() {
        std::lock_guard<std::mutex> hold(run.match.matchLock);
        run.match.notes.lateStartCame = true;
        run.match.sharedMatch.records[0].changed = 0;
    }

    // A stack of two rows at the bottom, as the player built it alone.
    void BuildStackAlone() {
        for (int cell = 0; cell < 20; ++cell) {
            run.match.zones[0].cells[cell] = cell % 7;
        }
    }

    static bool DrewTheStartBanner() {
        std::vector<float> banner;
        for (const QuadVertex& vertex : startBannerQuad) {
            banner.insert(banner.end(), {vertex.x, vertex.y, vertex.z, vertex.u, vertex.v});
        }
        const std::vector<GfxCall>& calls = FakeGfxCalls();
        return std::any_of(calls.begin(), calls.end(), [&](const GfxCall& call) {
            return call.kind == GfxCallKind::DRAW_PRIMITIVE_UP && call.vertices == banner;
        });
    }

    static int CellsIn(const std::int32_t (&cells)[WELL_CELLS]) {
        return static_cast<int>(
            std::count_if(std::begin(cells), std::end(cells),
                          [](std::int32_t cell) { return cell != EMPTY_CELL; }));
    }

    ManualClock clock{ManualClock::Sleeps::KEEP_TIME};
    FrameLoop loop;
    ClientRun run;
};

TEST_F(LateStartTest, TheLateStartWordStartsTheOwnWellAfreshWithTheStartBanner) {
    // Alone: the banner goes after its four seconds, pieces fall, a stack is built.
    for (int frame = 0; frame < 9; ++frame) {
        ASSERT_TRUE(FrameAfter(0.5));
    }
    EXPECT_FALSE(DrewTheStartBanner());
    EXPECT_EQ(run.match.zones[0].row, START_ROW + 3) << "three steps of 1.5 s in 4.5 s";
    BuildStackAlone();
    ASSERT_TRUE(FrameAfter(1.4)); // 1.4 s gathered of the next 1.5 s
    ASSERT_EQ(CellsIn(run.match.viewMatch.records[0].cells), 24);
    EXPECT_TRUE(run.words.waitingForOpponent);

    NoteLateStart();
    ASSERT_TRUE(FrameAfter(0.2));
    const Zone& own = run.match.zones[0];
    EXPECT_EQ(CellsIn(own.cells), 0) << "the stack built alone is gone";
    EXPECT_EQ(own.row, START_ROW) << "no step: the time gathered alone was dropped";
    EXPECT_EQ(own.column, START_COLUMN);
    EXPECT_EQ(own.rotation, 0);
    EXPECT_EQ(own.stateMarker, STATE_PLAYING);
    EXPECT_EQ(own.speed, -2) << "the server's speed stays";
    EXPECT_EQ(CellsIn(run.match.viewMatch.records[0].cells), 4) << "only the new piece shows";
    EXPECT_EQ(run.match.sharedMatch.records[0].changed, 1) << "the fresh well goes out";
    EXPECT_TRUE(DrewTheStartBanner());
    EXPECT_FALSE(run.words.waitingForOpponent);
    EXPECT_FALSE(run.match.notes.lateStartCame) << "taken once";

    // The banner stands four seconds from the late start, and the first step comes 1.5 s after it.
    ASSERT_TRUE(FrameAfter(1.2));
    EXPECT_EQ(run.match.zones[0].row, START_ROW);
    ASSERT_TRUE(FrameAfter(0.4));
    EXPECT_EQ(run.match.zones[0].row, START_ROW + 1);
    ASSERT_TRUE(FrameAfter(2.3));
    EXPECT_TRUE(DrewTheStartBanner()) << "3.9 s after the late start";
    ASSERT_TRUE(FrameAfter(0.2));
    EXPECT_FALSE(DrewTheStartBanner()) << "4.1 s after the late start";
}

TEST_F(LateStartTest, APlayerWhoLostAloneKeepsTheLossAndOnlyStopsWaiting) {
    BuildStackAlone();
    {
        std::lock_guard<std::mutex> hold(run.match.matchLock);
        StoreOwnResult(run.match.sharedMatch, ZONE_LOST);
    }
    for (int frame = 0; frame < 10; ++frame) {
        ASSERT_TRUE(FrameAfter(0.5));
    }
    NoteLateStart();
    ASSERT_TRUE(FrameAfter(0.1));
    EXPECT_EQ(CellsIn(run.match.zones[0].cells), 20);
    EXPECT_EQ(LoadOwnResult(run.match.sharedMatch), ZONE_LOST);
    EXPECT_FALSE(DrewTheStartBanner());
    EXPECT_FALSE(run.words.waitingForOpponent);
}

TEST_F(LateStartTest, AnOpponentWhoLeftIsTakenIntoTheWordsOfTheNextFrame) {
    ASSERT_TRUE(FrameAfter(0.1));
    EXPECT_FALSE(run.words.opponentLeft);
    {
        std::lock_guard<std::mutex> hold(run.match.matchLock);
        run.match.notes.opponentLeft = true;
    }
    ASSERT_TRUE(FrameAfter(0.1));
    EXPECT_TRUE(run.words.opponentLeft);
    EXPECT_TRUE(run.words.waitingForOpponent) << "only a start word ends the wait";
}

} // namespace
