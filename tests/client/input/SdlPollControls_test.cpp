// The key dispatch on the SDL backend: real windows on a private X server, arrow keys held down
// with xdotool while the keyboard focus moves away and back.
#include "client/input/Controls.h"
#include "client/input/InputDevices.h"
#include "client/input/KeyDispatch.h"
#include "client/match/MatchRecords.h"
#include "client/rules/Zone.h"
#include "platform/Window.h"
#include "tests/platform/TestWindow.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>

namespace {

constexpr int HELD_POLLS = 10;

std::int32_t TakeOwnChanged(Match& match) {
    std::lock_guard<std::mutex> hold(match.matchLock);
    std::int32_t changed = match.sharedMatch.records[0].changed;
    match.sharedMatch.records[0].changed = 0;
    return changed;
}

bool AllKeysUp(const InputState& input) {
    return std::all_of(std::begin(input.keyState), std::end(input.keyState),
                       [](auto b) { return b == 0; });
}

class SdlPollControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureXDisplay()) << "no Xvfb server";
        window = OpenTestWindow("client", 40);
        other = OpenTestWindow("other", 400);
        ASSERT_FALSE(window.IsNull());
        ASSERT_FALSE(other.IsNull());
        ASSERT_TRUE(FocusWindow(window));
        input = InputState{};
        InitZones(match.zones, match.pieceDraw);
        InitMatchRecords(match);
        ASSERT_EQ(InitInput(input, WndGetModuleHandle(), window), 1);
        EXPECT_EQ(input.controllerDevice, nullptr);
        TakeOwnChanged(match);
    }

    void TearDown() override {
        ReleaseInput(input);
        CloseTestWindow(other);
        CloseTestWindow(window);
    }

    // Polls like the frame loop until the left arrow acts; whether it did in time.
    bool PollUntilMovedLeft() {
        return PumpUntil([this] {
            PollControls(input, match);
            return input.stepDx == -1;
        });
    }

    // Polls like the frame loop a number of times, and fails on any request.
    void PollExpectingNothing(int polls) {
        for (int poll = 0; poll < polls; ++poll) {
            PumpMessages();
            PollControls(input, match);
            EXPECT_EQ(input.stepDx | input.stepDrop | input.stepRotate, 0) << "poll " << poll;
            EXPECT_EQ(TakeOwnChanged(match), 0) << "poll " << poll;
        }
    }

    WindowHandle window;
    WindowHandle other;
    InputState input;
    Match match;
};

TEST_F(SdlPollControlsTest, AHeldKeyActsOnceAndAgainAfterTheWindowComesBack) {
    ASSERT_TRUE(SendWithXdotool("keydown Left"));
    ASSERT_TRUE(PollUntilMovedLeft());
    EXPECT_EQ(TakeOwnChanged(match), 1);
    EXPECT_EQ(match.zones[0].column, START_COLUMN - 1);
    PollExpectingNothing(HELD_POLLS);

    ASSERT_TRUE(FocusWindow(other));
    PollExpectingNothing(HELD_POLLS);
    EXPECT_TRUE(AllKeysUp(input));
    EXPECT_EQ(match.zones[0].column, START_COLUMN - 1);

    // The first poll back in the foreground acquires the keyboard and sees nothing; a later one
    // finds the key still down, a new press.
    ASSERT_TRUE(FocusWindow(window));
    ASSERT_TRUE(PollUntilMovedLeft());
    EXPECT_EQ(TakeOwnChanged(match), 1);
    EXPECT_EQ(match.zones[0].column, START_COLUMN - 2);
    PollExpectingNothing(HELD_POLLS);
    ASSERT_TRUE(SendWithXdotool("keyup Left"));
}

TEST_F(SdlPollControlsTest, EachArrowKeyPressActsOnce) {
    // Each key stays down until a poll has seen it: a press and release between two polls is
    // never seen by a reader of the key state.
    for (const char* key : {"Right", "Up", "Down"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(SendWithXdotool(std::string("keydown ") + key));
        EXPECT_TRUE(PumpUntil([this] {
            PollControls(input, match);
            return (input.stepDx | input.stepDrop | input.stepRotate) != 0;
        }));
        EXPECT_EQ(TakeOwnChanged(match), 1);
        PollExpectingNothing(3);
        ASSERT_TRUE(SendWithXdotool(std::string("keyup ") + key));
        EXPECT_TRUE(PumpUntil([this] {
            PollControls(input, match);
            return AllKeysUp(input);
        }));
        EXPECT_EQ(TakeOwnChanged(match), 0);
    }
    EXPECT_EQ(match.zones[0].column, START_COLUMN + 1);
    EXPECT_EQ(match.zones[0].rotation, 1);
    EXPECT_EQ(match.zones[0].row, START_ROW + 1);
}

} // namespace
