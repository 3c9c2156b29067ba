#include "InputFixture.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

std::vector<std::string> actionLog;

template <char KIND, int KEY>
void LogAction(InputState& /*input*/) {
    actionLog.push_back(std::string(1, KIND) + std::to_string(KEY));
}

// Binds press (P), release (R) and held (H) actions to a key.
template <int KEY>
void BindAll(InputState& input) {
    input.onKeyPress[KEY] = LogAction<'P', KEY>;
    input.onKeyRelease[KEY] = LogAction<'R', KEY>;
    input.onKeyHeld[KEY] = LogAction<'H', KEY>;
}

class KeyDispatchTest : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        actionLog.clear();
        ASSERT_EQ(InitInput(input, TEST_MODULE, TEST_WINDOW), 1);
        scriptedInputCalls.clear();
    }

    std::vector<std::string> Poll(const ScriptedKeyboardRead& read) {
        scriptedInput.keyboardReads.push_back(read);
        actionLog.clear();
        DispatchKeys(input);
        return actionLog;
    }
};

TEST_F(KeyDispatchTest, PressAndHeldOnTheFirstPollHeldAfterReleaseAtTheEnd) {
    BindAll<SCAN_A>(input);
    EXPECT_THAT(Poll(KeysDown({SCAN_A})), ElementsAre("P30", "H30"));
    EXPECT_THAT(Poll(KeysDown({SCAN_A})), ElementsAre("H30"));
    EXPECT_THAT(Poll(KeysDown({SCAN_A})), ElementsAre("H30"));
    EXPECT_THAT(Poll(KeysDown({})), ElementsAre("R30"));
    EXPECT_THAT(Poll(KeysDown({})), ElementsAre());
}

TEST_F(KeyDispatchTest, KeysInAscendingOrderEachWithAllThreeTests) {
    BindAll<SCAN_A>(input);    // 30
    BindAll<SCAN_S>(input);    // 31
    BindAll<SCAN_LEFT>(input); // 203
    Poll(KeysDown({SCAN_S}));
    EXPECT_THAT(Poll(KeysDown({SCAN_LEFT, SCAN_A})),
                ElementsAre("P30", "H30", "R31", "P203", "H203"));
}

TEST_F(KeyDispatchTest, AnyNonZeroByteCountsAsDown) {
    BindAll<SCAN_UP>(input);
    ScriptedKeyboardRead read;
    read.keys[SCAN_UP] = 0x01;
    EXPECT_THAT(Poll(read), ElementsAre("P200", "H200"));
}

TEST_F(KeyDispatchTest, AFailedReadIsAPollWithEveryKeyUp) {
    BindAll<SCAN_DOWN>(input);
    Poll(KeysDown({SCAN_DOWN}));
    EXPECT_THAT(Poll(FailedRead(INPUT_NOT_ACQUIRED)), ElementsAre("R208"));
    EXPECT_THAT(Poll(KeysDown({SCAN_DOWN})), ElementsAre("P208", "H208"));
}

TEST_F(KeyDispatchTest, WithoutKeyboardNothingIsReadAndNothingRuns) {
    BindAll<SCAN_A>(input);
    input.keyboardDevice->Release();
    input.keyboardDevice = nullptr;
    scriptedInputCalls.clear();
    input.keyState[SCAN_A] = 0x80; // left unchanged by the read, as nothing can fill it
    EXPECT_EQ(ReadKeyboard(input), 0);
    EXPECT_EQ(input.keyState[SCAN_A], 0x80);
    EXPECT_THAT(scriptedInputCalls, ElementsAre());
}

// One poll of a tap case: what GetDeviceData hands out, what GetDeviceState reads, and the
// actions that the dispatch must run.
struct ChangePoll {
    ScriptedKeyboardChanges changes;
    ScriptedKeyboardRead read;
    std::vector<std::string> actions;
};

struct TapCase {
    const char* name;
    std::vector<ChangePoll> polls;
};

void PrintTo(const TapCase& param, std::ostream* out) {
    *out << param.name;
}

class KeyChangesTest : public KeyDispatchTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(KeyChangesTest, EachPressRunsItsPressActionOnce) {
    BindAll<SCAN_A>(input);
    const std::vector<ChangePoll>& polls = GetParam().polls;
    for (std::size_t poll = 0; poll < polls.size(); ++poll) {
        scriptedInput.keyboardChanges.push_back(polls[poll].changes);
        EXPECT_THAT(Poll(polls[poll].read), ElementsAreArray(polls[poll].actions))
            << "poll " << poll;
    }
}

ScriptedKeyboardChanges FailedChanges(InputResult result) {
    ScriptedKeyboardChanges changes;
    changes.result = result;
    return changes;
}

const ScriptedKeyboardChanges NO_CHANGE = Changes({});
const ScriptedKeyboardRead A_UP = KeysDown({});
const ScriptedKeyboardRead A_DOWN = KeysDown({SCAN_A});

INSTANTIATE_TEST_SUITE_P(
    Taps, KeyChangesTest,
    ::testing::Values(
        TapCase{"TapBetweenTwoPollsActsInTheNext",
                {{Changes({WentDown(SCAN_A), WentUp(SCAN_A)}), A_UP, {"P30", "R30"}},
                 {NO_CHANGE, A_UP, {}}}},
        TapCase{"PressStillDownActsOnceThenHolds",
                {{Changes({WentDown(SCAN_A)}), A_DOWN, {"P30", "H30"}},
                 {NO_CHANGE, A_DOWN, {"H30"}},
                 {Changes({WentUp(SCAN_A)}), A_UP, {"R30"}}}},
        TapCase{"TwoTapsBetweenTwoPollsCountAsOne",
                {{Changes({WentDown(SCAN_A), WentUp(SCAN_A), WentDown(SCAN_A), WentUp(SCAN_A)}),
                  A_UP,
                  {"P30", "R30"}}}},
        TapCase{"HeldKeyLetGoAndPressedAgainActsAgain",
                {{NO_CHANGE, A_DOWN, {"P30", "H30"}},
                 {Changes({WentUp(SCAN_A), WentDown(SCAN_A)}), A_DOWN, {"P30", "H30"}}}},
        // The press came after the previous poll took its changes and before it read the state.
        TapCase{
            "PressThatThePreviousStateReadSawIsNotRepeated",
            {{NO_CHANGE, A_DOWN, {"P30", "H30"}}, {Changes({WentDown(SCAN_A)}), A_DOWN, {"H30"}}}},
        TapCase{"TapAfterThePreviousStateReadSawTheKeyDown",
                {{NO_CHANGE, A_DOWN, {"P30", "H30"}},
                 {Changes({WentDown(SCAN_A), WentUp(SCAN_A), WentDown(SCAN_A), WentUp(SCAN_A)}),
                  A_UP,
                  {"P30", "R30"}}}},
        TapCase{
            "ChangesKeptThroughAnOverflowStillCount",
            {{ScriptedKeyboardChanges{INPUT_BUFFER_OVERFLOW, {WentDown(SCAN_A), WentUp(SCAN_A)}},
              A_UP,
              {"P30", "R30"}}}},
        TapCase{"WithoutABufferTheStateAloneCounts",
                {{FailedChanges(INPUT_NOT_BUFFERED), A_UP, {}},
                 {FailedChanges(INPUT_NOT_BUFFERED), A_DOWN, {"P30", "H30"}},
                 {FailedChanges(INPUT_NOT_BUFFERED), A_DOWN, {"H30"}}}},
        TapCase{"AFailedStateReadDropsThePollsChanges",
                {{Changes({WentDown(SCAN_A), WentUp(SCAN_A)}), FailedRead(INPUT_NOT_ACQUIRED), {}},
                 {NO_CHANGE, A_UP, {}}}},
        TapCase{"ChangesOfOffsetsBeyondTheKeysAreIgnored",
                {{Changes({InputDeviceData{256 + SCAN_A, 0x80}}), A_UP, {}}}}),
    [](const ::testing::TestParamInfo<TapCase>& paramInfo) { return paramInfo.param.name; });

TEST_F(KeyDispatchTest, ChangesAreAskedForUpToTheBufferSizeAndAFullReadAsksAgain) {
    ScriptedKeyboardChanges full;
    for (std::uint32_t i = 0; i < KEY_CHANGE_BUFFER; ++i) {
        full.changes.push_back(i % 2 == 0 ? WentDown(SCAN_S) : WentUp(SCAN_S));
    }
    scriptedInput.keyboardChanges = {full, Changes({WentDown(SCAN_A), WentUp(SCAN_A)})};
    BindAll<SCAN_A>(input);
    EXPECT_THAT(Poll(A_UP), ElementsAre("P30", "R30"));
    EXPECT_THAT(scriptedInputCalls,
                ElementsAre("GetDeviceData keyboard 64", "GetDeviceData keyboard 64",
                            "GetDeviceState keyboard 256"));
}

TEST_F(KeyDispatchTest, AFreshReadingReturnsOneAndTheState) {
    scriptedInput.keyboardReads.push_back(KeysDown({SCAN_RIGHT}));
    EXPECT_EQ(ReadKeyboard(input), 1);
    EXPECT_EQ(input.keyState[SCAN_RIGHT], 0x80);
    EXPECT_EQ(input.keyState[SCAN_LEFT], 0);
    EXPECT_THAT(scriptedInputCalls,
                ElementsAre("GetDeviceData keyboard 64", "GetDeviceState keyboard 256"));
}

struct Reacquire {
    const char* name;
    std::vector<InputResult> acquireResults;
    std::size_t acquireCalls;
};

void PrintTo(const Reacquire& param, std::ostream* out) {
    *out << param.name;
}

class ReadKeyboardReacquireTest : public KeyDispatchTest,
                                  public ::testing::WithParamInterface<Reacquire> {};

TEST_P(ReadKeyboardReacquireTest, RetriesOnlyWhileTheInputIsLost) {
    const Reacquire& reacquire = GetParam();
    scriptedInput.keyboardAcquires.assign(reacquire.acquireResults.begin(),
                                          reacquire.acquireResults.end());
    scriptedInput.keyboardReads.push_back(FailedRead(INPUT_LOST));
    std::fill(std::begin(input.keyState), std::end(input.keyState), std::uint8_t{0x80});

    EXPECT_EQ(ReadKeyboard(input), 0);
    EXPECT_EQ(ScriptedCallsNamed("Acquire").size(), reacquire.acquireCalls);
    // The state is not read again in the same poll, even after a successful Acquire.
    EXPECT_EQ(ScriptedCallsNamed("GetDeviceState").size(), 1U);
    EXPECT_THAT(input.keyState, Each(0));
}

INSTANTIATE_TEST_SUITE_P(
    Results, ReadKeyboardReacquireTest,
    ::testing::Values(Reacquire{"FirstAcquireSucceeds", {INPUT_OK}, 1},
                      Reacquire{"OtherErrorIsNotRetried", {INPUT_OTHER_APP_HAS_PRIO, INPUT_OK}, 1},
                      Reacquire{"NotAcquiredIsNotRetried", {INPUT_NOT_ACQUIRED, INPUT_OK}, 1},
                      Reacquire{
                          "LostTwiceThenAcquired", {INPUT_LOST, INPUT_LOST, INPUT_OK, INPUT_OK}, 3},
                      Reacquire{"LostThenOtherError", {INPUT_LOST, INPUT_FAILED, INPUT_OK}, 2},
                      Reacquire{"LostElevenTimes", std::vector<InputResult>(11, INPUT_LOST), 11},
                      Reacquire{"LostTwelveTimesStillStopsAtEleven",
                                std::vector<InputResult>(12, INPUT_LOST), 11}),
    [](const ::testing::TestParamInfo<Reacquire>& paramInfo) { return paramInfo.param.name; });

TEST_F(KeyDispatchTest, TheNextPollAfterAReacquireReadsNormally) {
    BindAll<SCAN_LEFT>(input);
    Poll(KeysDown({SCAN_LEFT}));
    EXPECT_THAT(Poll(FailedRead(INPUT_LOST)), ElementsAre("R203"));
    EXPECT_THAT(Poll(KeysDown({SCAN_LEFT})), ElementsAre("P203", "H203"));
    EXPECT_THAT(scriptedInputCalls,
                ElementsAre("GetDeviceData keyboard 64", "GetDeviceState keyboard 256",
                            "GetDeviceData keyboard 64", "GetDeviceState keyboard 256",
                            "Acquire keyboard", "GetDeviceData keyboard 64",
                            "GetDeviceState keyboard 256"));
}

} // namespace
