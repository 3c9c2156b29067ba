// The frame loop against the recording window and graphics fakes, the scripted keyboard and a
// clock that the test advances by hand.
#include "client/core/ClientRun.h"
#include "client/core/FrameLoop.h"
#include "client/graphics/MainWindow.h"
#include "client/graphics/Renderer.h"
#include "client/graphics/Scene.h"
#include "client/graphics/Textures.h"
#include "client/input/InputDevices.h"
#include "client/match/MatchRecords.h"
#include "client/rules/Zone.h"
#include "platform/NetWakeup.h"
#include "platform/fake/FakeFrameWait.h"
#include "platform/fake/FakeWindow.h"
#include "platform/fake/RecordingGraphics.h"
#include "platform/fake/ScriptedInput.h"
#include "shared/ManualClock.h"
#include "tests/client/rules/BoardPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

class FrameLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeFrameWaitReset();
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
        run.match.zones[0].pieceType =
            5; // the square: its cells are at grid rows 1 and 2, columns 1 and 2
        run.match.zones[0].nextType = 5;
        StartFrameLoop(loop, run.match.zones[0], clock);
    }
    void TearDown() override {
        ReleaseInput(run.input);
        ReleaseGraphics(run.device);
    }

    // One frame that starts `seconds` after the previous one.
    bool FrameAfter(double seconds) {
        clock.Advance(std::chrono::microseconds(static_cast<std::int64_t>(seconds * 1e6)));
        return RunFrame(loop, run, clock);
    }

    void ClearChanged() {
        std::lock_guard<std::mutex> hold(run.match.matchLock);
        run.match.sharedMatch.records[0].changed = 0;
    }

    int Presents() const {
        return static_cast<int>(
            std::count_if(FakeGfxCalls().begin(), FakeGfxCalls().end(),
                          [](const GfxCall& call) { return call.kind == GfxCallKind::PRESENT; }));
    }

    // Moved on by hand between frames; a frame's pause is only noted.
    ManualClock clock{ManualClock::Sleeps::KEEP_TIME};
    FrameLoop loop;
    ClientRun run; // a fresh run's state for each test
};

TEST_F(FrameLoopTest, StartingMarksPlayAndTheFirstStepComesAfterHalfASecond) {
    EXPECT_EQ(run.match.zones[0].stateMarker, STATE_PLAYING);
    ASSERT_TRUE(FrameAfter(0.2));
    ASSERT_TRUE(FrameAfter(0.2));
    EXPECT_EQ(run.match.zones[0].row, START_ROW);
    ASSERT_TRUE(FrameAfter(0.2));
    EXPECT_EQ(run.match.zones[0].row, START_ROW + 1);
    // The time beyond the interval is dropped.
    EXPECT_EQ(loop.gravityElapsed, 0.0f);
    ASSERT_TRUE(FrameAfter(0.45));
    EXPECT_EQ(run.match.zones[0].row, START_ROW + 1);
}

TEST_F(FrameLoopTest, SpeedTwoStepsInEveryFrameAndMinusTwoEveryOneAndAHalfSeconds) {
    run.match.zones[0].speed = 2;
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_TRUE(FrameAfter(0.001));
        EXPECT_EQ(run.match.zones[0].row, START_ROW + frame);
    }
    run.match.zones[0].speed = -2;
    ASSERT_TRUE(FrameAfter(1.4));
    EXPECT_EQ(run.match.zones[0].row, START_ROW + 3);
    ASSERT_TRUE(FrameAfter(0.1));
    EXPECT_EQ(run.match.zones[0].row, START_ROW + 4);
}

TEST_F(FrameLoopTest, EveryTickMarksTheOwnRecordChangedAlsoAfterTheMatchIsDecided) {
    {
        std::lock_guard<std::mutex> hold(run.match.matchLock);
        StoreOwnResult(run.match.sharedMatch, ZONE_WON);
    }
    ASSERT_TRUE(FrameAfter(0.01)); // the first publication marks the piece's well
    ClearChanged();
    ASSERT_TRUE(FrameAfter(0.29));
    EXPECT_EQ(run.match.sharedMatch.records[0].changed, 0);
    ASSERT_TRUE(FrameAfter(0.3));
    EXPECT_EQ(run.match.sharedMatch.records[0].changed, 1);
    EXPECT_EQ(run.match.zones[0].row, START_ROW);
}

TEST_F(FrameLoopTest, PublishesTheComposedWellTheOpponentsWellAndTheResultTogether) {
    {
        std::lock_guard<std::mutex> hold(run.match.matchLock);
        run.match.sharedMatch.records[1].cells[42] = 3;
        StoreOwnResult(run.match.sharedMatch, ZONE_LOST);
    }
    ASSERT_TRUE(FrameAfter(0.01));
    // The empty well with the square at board rows 1 and 2, columns 4 and 5.
    Board square = BoardFromRows(0, {"..........", "....55....", "....55...."});
    std::vector<std::string> expected = WellPicture(square);
    EXPECT_EQ(WellPicture(run.match.sharedMatch.records[0].cells), expected);
    EXPECT_EQ(WellPicture(run.match.viewMatch.records[0].cells), expected);
    EXPECT_EQ(run.match.viewMatch.records[1].cells[42], 3);
    EXPECT_EQ(run.match.viewMatch.records[0].result, ZONE_LOST);
}

TEST_F(FrameLoopTest, AKeyMovesThePieceAndTheMoveIsPublishedAndDrawnInTheSameFrame) {
    scriptedInput.keyboardReads.push_back(KeysDown({SCAN_LEFT}));
    ClearChanged();
    ASSERT_TRUE(FrameAfter(0.01));
    EXPECT_EQ(run.match.zones[0].column, START_COLUMN - 1);
    EXPECT_EQ(run.match.sharedMatch.records[0].changed, 1);
    EXPECT_EQ(run.match.sharedMatch.records[0].cells[CellIndex(1, 3)], 5);
    EXPECT_EQ(run.match.viewMatch.records[0].cells[CellIndex(1, 3)], 5);
    EXPECT_EQ(run.match.viewMatch.records[0].cells[CellIndex(1, 5)], EMPTY_CELL);
}

TEST_F(FrameLoopTest, WithTheFixedPaceAKeysMoveIsPublishedWithTheNextFrame) {
    loop.pace = ClientPace::FIXED_15;
    scriptedInput.keyboardReads.push_back(KeysDown({SCAN_LEFT}));
    ClearChanged();
    ASSERT_TRUE(FrameAfter(0.01));
    EXPECT_EQ(run.match.zones[0].column, START_COLUMN - 1);
    EXPECT_EQ(run.match.sharedMatch.records[0].changed, 1);
    EXPECT_EQ(run.match.viewMatch.records[0].cells[CellIndex(1, 4)], 5) << "drawn where it was";
    ASSERT_TRUE(FrameAfter(0.01));
    EXPECT_EQ(run.match.viewMatch.records[0].cells[CellIndex(1, 3)], 5);
    EXPECT_EQ(run.match.viewMatch.records[0].cells[CellIndex(1, 5)], EMPTY_CELL);
}

TEST_F(FrameLoopTest, WithTheFixedPaceAMoveSentBeforeItsPublicationIsMarkedAgainWhenPublished) {
    loop.pace = ClientPace::FIXED_15;
    ASSERT_TRUE(FrameAfter(0.01));
    scriptedInput.keyboardReads.push_back(KeysDown({SCAN_RIGHT}));
    ASSERT_TRUE(FrameAfter(0.01));
    // A network cycle between the key's frame and the next one takes the old well.
    ClearChanged();
    ASSERT_TRUE(FrameAfter(0.01));
    EXPECT_EQ(run.match.sharedMatch.records[0].changed, 1);
    EXPECT_EQ(run.match.sharedMatch.records[0].cells[CellIndex(1, 6)], 5);
    // A frame that publishes the same well again marks nothing.
    ClearChanged();
    ASSERT_TRUE(FrameAfter(0.01));
    EXPECT_EQ(run.match.sharedMatch.records[0].changed, 0);
}

// Each frame pauses by the frame wait, at most 15 ms, and never sleeps on the clock; the fixed pace
// sleeps 15 ms on the clock and never waits.
TEST_F(FrameLoopTest, EachFramePausesAtMostFifteenMillisecondsInTheWayOfItsPace) {
    struct Case {
        ClientPace pace;
        std::vector<int> frameWaits;
        std::vector<std::chrono::milliseconds> sleeps;
    };
    using std::chrono::milliseconds;
    const Case cases[] = {
        {ClientPace::EVENTS, {15, 15}, {}},
        {ClientPace::FIXED_15, {}, {milliseconds(15), milliseconds(15)}},
    };
    for (const Case& c : cases) {
        ManualClock own{ManualClock::Sleeps::KEEP_TIME};
        FakeFrameWaitReset();
        FakeGfxClearCalls();
        loop.pace = c.pace;
        ASSERT_TRUE(RunFrame(loop, run, own));
        ASSERT_TRUE(RunFrame(loop, run, own));
        EXPECT_EQ(Presents(), 2);
        EXPECT_EQ(FakeFrameWaits(), c.frameWaits);
        EXPECT_EQ(own.Pauses(), c.sleeps);
    }
}

// A wait that a key ends early leaves the next frame to read the key at once: its move is drawn
// by that frame, 2 ms after the previous one, and gravity has not come.
TEST_F(FrameLoopTest, AKeyThatEndsThePauseIsDrawnByTheNextFrame) {
    FakeFrameWaitScript(FrameWaitEnd::KEY_DOWN);
    ASSERT_TRUE(FrameAfter(0.01));
    scriptedInput.keyboardReads.push_back(KeysDown({SCAN_RIGHT}));
    ASSERT_TRUE(FrameAfter(0.002));
    EXPECT_EQ(run.match.viewMatch.records[0].cells[CellIndex(1, 6)], 5);
    EXPECT_EQ(run.match.zones[0].row, START_ROW);
}

// The frame that publishes a change rings the network thread, so that the record goes out at
// once; a frame with nothing new to send rings nothing, and the fixed pace never rings.
TEST_F(FrameLoopTest, PublishingAChangeRingsTheNetworkThread) {
    ASSERT_TRUE(NetStartup());
    ASSERT_TRUE(NetOpenWakeup(run.network.wakeup));
    const auto rungNow = [this] {
        bool rung = false;
        EXPECT_EQ(NetWaitOrWakeup(nullptr, 0, run.network.wakeup, 0, &rung), 0);
        return rung;
    };
    ASSERT_TRUE(FrameAfter(0.01)); // the first publication marks the piece's well
    EXPECT_TRUE(rungNow());
    ClearChanged();
    ASSERT_TRUE(FrameAfter(0.01));
    EXPECT_FALSE(rungNow());
    scriptedInput.keyboardReads.push_back(KeysDown({SCAN_LEFT}));
    ASSERT_TRUE(FrameAfter(0.01));
    EXPECT_TRUE(rungNow());

    loop.pace = ClientPace::FIXED_15;
    scriptedInput.keyboardReads.push_back(KeysDown({SCAN_LEFT}));
    ASSERT_TRUE(FrameAfter(0.01));
    ASSERT_TRUE(FrameAfter(0.01));
    EXPECT_FALSE(rungNow());
    NetCloseWakeup(run.network.wakeup);
    NetCleanup();
}

TEST_F(FrameLoopTest, TheQuitMessageEndsTheLoopBeforeGravityAndDrawing) {
    WndMessage quit;
    quit.message = WND_MSG_QUIT;
    FakeWindowScriptMessage(quit);
    FakeGfxClearCalls();
    EXPECT_FALSE(FrameAfter(2.0));
    EXPECT_EQ(run.match.zones[0].row, START_ROW);
    EXPECT_EQ(Presents(), 0);
    EXPECT_TRUE(clock.Pauses().empty());
}

TEST_F(FrameLoopTest, ClosingTheWindowLeadsToTheQuitMessageInALaterFrame) {
    WndMessage close;
    close.window = run.window.mainWindow;
    close.message = WND_MSG_CLOSE;
    FakeWindowScriptMessage(close);
    ASSERT_TRUE(FrameAfter(0.01));
    EXPECT_FALSE(FrameAfter(0.01));
}

} // namespace
