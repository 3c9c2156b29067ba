/*
 * Drives PollControls with scripted keyboard reads and checks what each poll asks for and what it
 * does to the own zone and record. Tests go through ControlsTest::Poll, which queues one read,
 * clears the record's changed mark, polls, and returns the outcome as one comparable value. Key
 * state carries over from one poll to the next in the input object, so the order of polls within a
 * test decides whether a key counts as newly pressed or as held. The zone and the record live in
 * the fixture's match; the record is reached under matchLock.
 */
#include "InputFixture.h"

#include "client/input/Controls.h"
#include "client/match/MatchRecords.h"
#include "client/rules/Zone.h"

#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What one poll asked for and whether it marked the own record changed.
struct PollOutcome {
    std::int32_t dx;
    std::int32_t drop;
    std::int32_t rotate;
    std::int32_t changed;
    bool operator==(const PollOutcome&) const = default;
};

// GoogleTest finds this overload by argument lookup and uses it to show outcomes readably in
// failure messages.
void PrintTo(const PollOutcome& outcome, std::ostream* out) {
    *out << "{dx " << outcome.dx << ", drop " << outcome.drop << ", rotate " << outcome.rotate
         << ", changed " << outcome.changed << "}";
}

// In each of these, changed is 1 exactly when something was asked for.
constexpr PollOutcome NOTHING{0, 0, 0, 0};
constexpr PollOutcome LEFT{-1, 0, 0, 1};
constexpr PollOutcome RIGHT{+1, 0, 0, 1};
constexpr PollOutcome ROTATE{0, 0, 1, 1};
constexpr PollOutcome DROP{0, 1, 0, 1};

// Takes matchLock itself, so the caller must not already hold it: std::mutex is not recursive.
std::int32_t OwnChanged(Match& match) {
    std::lock_guard<std::mutex> hold(match.matchLock);
    return match.sharedMatch.records[0].changed;
}

void ClearOwnChanged(Match& match) {
    std::lock_guard<std::mutex> hold(match.matchLock);
    match.sharedMatch.records[0].changed = 0;
}

class ControlsTest : public InputFixture {
  protected:
    // The base set-up comes first because it resets the script and replaces input with a fresh
    // state, which would wipe out the devices InitInput opens here.
    void SetUp() override {
        InputFixture::SetUp();
        InitZones(match.zones, match.pieceDraw);
        InitMatchRecords(match);
        ASSERT_EQ(InitInput(input, TEST_MODULE, TEST_WINDOW), 1);
    }

    // The mark is cleared before polling, so changed speaks for this poll alone and not for an
    // earlier one. The caller must not hold matchLock, as both record helpers lock it.
    PollOutcome Poll(const ScriptedKeyboardRead& read) {
        scriptedInput.keyboardReads.push_back(read);
        ClearOwnChanged(match);
        PollControls(input, match);
        return {input.stepDx, input.stepDrop, input.stepRotate, OwnChanged(match)};
    }

    Match match;
};

// One row of the table below: polls[i] is the keyboard at poll i and outcomes[i] what that poll
// must ask for, so both lists need the same length.
struct EdgeCase {
    const char* name;
    std::vector<ScriptedKeyboardRead> polls;
    std::vector<PollOutcome> outcomes;
};

void PrintTo(const EdgeCase& param, std::ostream* out) {
    *out << param.name;
}

class ControlsEdgeTest : public ControlsTest, public ::testing::WithParamInterface<EdgeCase> {};

// All polls of a row share one input state, which is how holds and releases between them are seen.
TEST_P(ControlsEdgeTest, EachPressActsOnce) {
    const EdgeCase& edge = GetParam();
    ASSERT_EQ(edge.polls.size(), edge.outcomes.size());
    for (std::size_t poll = 0; poll < edge.polls.size(); ++poll) {
        EXPECT_EQ(Poll(edge.polls[poll]), edge.outcomes[poll]) << "poll " << poll;
    }
}

// Polling with no key down releases whatever was held, so the next press of the same key counts as
// new.
const ScriptedKeyboardRead NONE = KeysDown({});
const ScriptedKeyboardRead LOST = FailedRead(INPUT_LOST);

// Some rows rest on earlier polls. With left held, adding right gives dx +1, since only right is
// new. After failed reads a key that is still down counts as pressed again, so up rotates at poll
// 0 and again at poll 3. Left, up and down together fill all three requests, yet changed is still
// 1.
INSTANTIATE_TEST_SUITE_P(
    Polls, ControlsEdgeTest,
    ::testing::Values(EdgeCase{"EachArrowKey",
                               {KeysDown({SCAN_LEFT}), NONE, KeysDown({SCAN_RIGHT}), NONE,
                                KeysDown({SCAN_UP}), NONE, KeysDown({SCAN_DOWN})},
                               {LEFT, NOTHING, RIGHT, NOTHING, ROTATE, NOTHING, DROP}},
                      EdgeCase{"HeldForManyPollsActsOnce",
                               {KeysDown({SCAN_DOWN}), KeysDown({SCAN_DOWN}), KeysDown({SCAN_DOWN}),
                                KeysDown({SCAN_DOWN}), NONE},
                               {DROP, NOTHING, NOTHING, NOTHING, NOTHING}},
                      EdgeCase{"PressedAgainActsAgain",
                               {KeysDown({SCAN_LEFT}), NONE, KeysDown({SCAN_LEFT})},
                               {LEFT, NOTHING, LEFT}},
                      EdgeCase{"RightWinsOverLeft", {KeysDown({SCAN_LEFT, SCAN_RIGHT})}, {RIGHT}},
                      EdgeCase{"RightPressedWhileLeftHeld",
                               {KeysDown({SCAN_LEFT}), KeysDown({SCAN_LEFT, SCAN_RIGHT})},
                               {LEFT, RIGHT}},
                      EdgeCase{"AllRequestsOfOnePollTogether",
                               {KeysDown({SCAN_LEFT, SCAN_UP, SCAN_DOWN})},
                               {{-1, 1, 1, 1}}},
                      EdgeCase{"FailedReadsThenStillHeldIsANewPress",
                               {KeysDown({SCAN_UP}), LOST, LOST, KeysDown({SCAN_UP}),
                                KeysDown({SCAN_UP})},
                               {ROTATE, NOTHING, NOTHING, ROTATE, NOTHING}},
                      // The keypad's 4 is the left arrow's scan code without the extended bit.
                      EdgeCase{"OtherKeysDoNothing",
                               {KeysDown({SCAN_A, SCAN_SPACE, SCAN_NUMPAD4, SCAN_NUMPAD8,
                                          SCAN_NUMPAD6, SCAN_NUMPAD2, SCAN_ESCAPE})},
                               {NOTHING}}),
    [](const ::testing::TestParamInfo<EdgeCase>& paramInfo) { return paramInfo.param.name; });

TEST_F(ControlsTest, KeyDownAtTheFirstPollActsOnce) {
    // input.prevKeyState starts all up, so a key already down is a press.
    EXPECT_EQ(Poll(KeysDown({SCAN_RIGHT})), RIGHT);
    // The key is now down in the previous state too, so it is a hold and asks for nothing.
    EXPECT_EQ(Poll(KeysDown({SCAN_RIGHT})), NOTHING);
}

TEST_F(ControlsTest, APressWhilePlayingStepsTheZone) {
    ASSERT_EQ(match.zones[0].column, START_COLUMN);
    Poll(KeysDown({SCAN_LEFT}));
    EXPECT_EQ(match.zones[0].column, START_COLUMN - 1);
    Poll(KeysDown({}));
    Poll(KeysDown({SCAN_DOWN}));
    EXPECT_EQ(match.zones[0].row, START_ROW + 1);
}

// Both reads show every key up, so the press is known only from the queued changes, down then up
// between polls. It moves the column by 1 once; the second poll has no queued change and leaves it
// there.
TEST_F(ControlsTest, ATapBetweenTwoPollsStepsTheZoneOnce) {
    ASSERT_EQ(match.zones[0].column, START_COLUMN);
    scriptedInput.keyboardChanges.push_back(Changes({WentDown(SCAN_RIGHT), WentUp(SCAN_RIGHT)}));
    EXPECT_EQ(Poll(KeysDown({})), RIGHT);
    EXPECT_EQ(match.zones[0].column, START_COLUMN + 1);
    EXPECT_EQ(Poll(KeysDown({})), NOTHING);
    EXPECT_EQ(match.zones[0].column, START_COLUMN + 1);
}

TEST_F(ControlsTest, AfterTheMatchAPressMarksTheRecordButLeavesTheZone) {
    {
        // The block frees matchLock before Poll, which locks the same mutex again.
        std::lock_guard<std::mutex> hold(match.matchLock);
        StoreOwnResult(match.sharedMatch, ZONE_WON);
    }
    // The whole zone is copied and later compared byte by byte, so a change to any field would
    // show, not just to column, row or rotation.
    Zone before = match.zones[0];
    EXPECT_EQ(Poll(KeysDown({SCAN_LEFT, SCAN_UP, SCAN_DOWN})), (PollOutcome{-1, 1, 1, 1}));
    EXPECT_EQ(std::memcmp(&before, &match.zones[0], sizeof before), 0);
}

// Enter asks for the next match only once the match is decided, and never steps the zone or
// marks the record: during play it is a key like any other.
TEST_F(ControlsTest, EnterAsksForTheNextMatchOnlyWhenDecided) {
    // Cases run in this order on one match, each storing its own result before its key is pressed.
    const struct {
        const char* name;
        std::int32_t result;
        std::uint8_t key;
        bool asked;
    } cases[] = {
        {"playing, Enter", ZONE_PLAYING, SCAN_RETURN, false},
        {"playing, keypad Enter", ZONE_PLAYING, SCAN_NUMPADENTER, false},
        {"won, Enter", ZONE_WON, SCAN_RETURN, true},
        {"lost, Enter", ZONE_LOST, SCAN_RETURN, true},
        {"lost, keypad Enter", ZONE_LOST, SCAN_NUMPADENTER, true},
        {"lost, space", ZONE_LOST, SCAN_SPACE, false},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a request left by an earlier one cannot pass for this one's.
        input.playAgainRequested = false;
        {
            std::lock_guard<std::mutex> hold(match.matchLock);
            StoreOwnResult(match.sharedMatch, c.result);
        }
        Zone before = match.zones[0];
        EXPECT_EQ(Poll(KeysDown({c.key})), NOTHING) << c.name;
        EXPECT_EQ(input.playAgainRequested, c.asked) << c.name;
        EXPECT_EQ(std::memcmp(&before, &match.zones[0], sizeof before), 0) << c.name;
        // Lets the key go before the next case. The won and lost cases both press SCAN_RETURN in
        // succession; without this the second would be a hold.
        Poll(NONE);
    }
    input.playAgainRequested = false;
}

// Covers several non-arrow keys in a single poll, before any piece has been stepped.
TEST_F(ControlsTest, OtherKeysLeaveTheZone) {
    Zone before = match.zones[0];
    Poll(KeysDown({SCAN_A, SCAN_NUMPAD4, SCAN_SPACE}));
    EXPECT_EQ(std::memcmp(&before, &match.zones[0], sizeof before), 0);
}

// Every key of the keyboard, pressed alone during play, then held for a poll, then let go: the
// arrows step the piece at the press (left and right a column, down a row, up a quarter turn),
// and nothing else moves it, neither another key nor a hold nor a release.
TEST_F(ControlsTest, OnlyTheArrowsMoveThePieceAndOnlyWhenPressed) {
    // How far one press moves the piece, as differences from the zone before it.
    struct Step {
        std::int32_t column;
        std::int32_t row;
        std::int32_t rotation;
        bool operator==(const Step&) const = default;
    };
    // The expected step for a key, written apart from the dispatch under test; a key outside the
    // four arrows expects no movement.
    const auto stepOf = [](int key) {
        switch (key) {
        case SCAN_LEFT:
            return Step{-1, 0, 0};
        case SCAN_RIGHT:
            return Step{+1, 0, 0};
        case SCAN_DOWN:
            return Step{0, +1, 0};
        case SCAN_UP:
            return Step{0, 0, +1};
        default:
            return Step{0, 0, 0};
        }
    };
    for (int key = 0; key < KEY_COUNT; ++key) {
        SCOPED_TRACE("key " + std::to_string(key));
        // Starts every key from fresh zones, so steps do not add up over the loop and push the
        // piece against an edge.
        InitZones(match.zones, match.pieceDraw);
        Poll(KeysDown({SCAN_DOWN})); // the first piece comes
        // Down must be let go first, or the press of SCAN_DOWN below, when the loop reaches that
        // key, would be a hold.
        Poll(NONE);
        const Zone before = match.zones[0];
        Poll(KeysDown({static_cast<std::uint8_t>(key)}));
        const Zone pressed = match.zones[0];
        // Signed differences: a left press from column c must land on c - 1 and give -1, with row
        // and rotation unchanged.
        EXPECT_EQ((Step{pressed.column - before.column, pressed.row - before.row,
                        pressed.rotation - before.rotation}),
                  stepOf(key));
        // For keys that should do nothing, the three differences are not enough, so the whole zone
        // is compared. An arrow is left out, since its own step changes the bytes.
        if (stepOf(key) == Step{0, 0, 0}) {
            EXPECT_EQ(std::memcmp(&before, &pressed, sizeof before), 0) << "the press changed it";
        }
        Poll(KeysDown({static_cast<std::uint8_t>(key)}));
        // Compared with the zone after the press, not before it, so an arrow's own step is already
        // counted and only a further change fails.
        EXPECT_EQ(std::memcmp(&pressed, &match.zones[0], sizeof pressed), 0)
            << "the hold changed it";
        Poll(NONE);
        EXPECT_EQ(std::memcmp(&pressed, &match.zones[0], sizeof pressed), 0)
            << "the release changed it";
    }
}

} // namespace
