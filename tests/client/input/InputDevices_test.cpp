/*
 * Checks how the input devices are opened and closed by running InitInput and ReleaseInput on a
 * scripted input layer that records each call as text. A test scripts the results, runs the code,
 * then compares the recorded calls, in order, with the expected list and looks at which device
 * pointers are set. SET_UP_TO_ENUMERATION is the shared yardstick: a full set-up matches it whole,
 * with controller calls appended, and a failed one matches only its beginning. The record keeps
 * growing until cleared, so the release tests empty it after set-up.
 */
#include "InputFixture.h"

#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

using Calls = std::vector<std::string>;

// The calls of a set-up that runs to its end, up to and including the enumeration.
const Calls SET_UP_TO_ENUMERATION = {
    "InputCreate 11 2048",
    "CreateDevice keyboard",
    "SetCooperativeLevel keyboard 7 6",
    "SetDataFormat keyboard KEYBOARD",
    "SetBufferSize keyboard 64",
    "Acquire keyboard",
    "CreateDevice mouse",
    "SetCooperativeLevel mouse 7 6",
    "SetDataFormat mouse MOUSE2",
    "Acquire mouse",
    "EnumDevices 4 1",
};

// Takes the first list by value, so the shared constant passed in is copied and stays as it is.
Calls Plus(Calls calls, const Calls& more) {
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

// Serves only as a non-null entry to put in the key tables.
void Nothing(InputState& /*input*/) {}

class InitInputTest : public InputFixture {};
class ReleaseInputTest : public InputFixture {};

TEST_F(InitInputTest, WithoutControllerOpensKeyboardAndMouseAndSucceeds) {
    EXPECT_EQ(InitInput(input, TEST_MODULE, TEST_WINDOW), 1);
    EXPECT_THAT(scriptedInputCalls, ElementsAreArray(SET_UP_TO_ENUMERATION));
    EXPECT_NE(input.directInput, nullptr);
    EXPECT_NE(input.keyboardDevice, nullptr);
    EXPECT_NE(input.mouseDevice, nullptr);
    EXPECT_EQ(input.controllerDevice, nullptr);
}

// The first controller fails at creation and gets no further calls; the second opens and ends the
// search, so the third is never created although it would succeed.
TEST_F(InitInputTest, KeepsTheFirstControllerThatOpens) {
    scriptedInput.controllers = {INPUT_DEVICE_NOT_REGISTERED, INPUT_OK, INPUT_OK};
    EXPECT_EQ(InitInput(input, TEST_MODULE, TEST_WINDOW), 1);
    EXPECT_THAT(scriptedInputCalls, ElementsAreArray(Plus(SET_UP_TO_ENUMERATION,
                                                          {
                                                              "CreateDevice controller0",
                                                              "CreateDevice controller1",
                                                              "SetCooperativeLevel controller1 7 6",
                                                              "SetDataFormat controller1 JOYSTICK",
                                                              "Acquire controller1",
                                                          })));
    EXPECT_NE(input.controllerDevice, nullptr);
}

// A controller is optional: its failure leaves the pointer null but set-up still returns 1.
TEST_F(InitInputTest, NoControllerThatOpensLeavesItNull) {
    scriptedInput.controllers = {INPUT_FAILED};
    EXPECT_EQ(InitInput(input, TEST_MODULE, TEST_WINDOW), 1);
    EXPECT_THAT(scriptedInputCalls,
                ElementsAreArray(Plus(SET_UP_TO_ENUMERATION, {"CreateDevice controller0"})));
    EXPECT_EQ(input.controllerDevice, nullptr);
}

// One way for set-up to fail, and what must be left behind by it.
struct InitFailure {
    const char* name;
    // Points to the member of the script that holds the failing step's result, so one test body
    // can fail any step.
    InputResult ScriptedInputScript::*step;
    // Includes the failing call itself, since the scripted layer records it too.
    std::size_t callsMade; // leading calls of SET_UP_TO_ENUMERATION
    bool keyboardOpen;
    bool mouseOpen;
};

void PrintTo(const InitFailure& param, std::ostream* out) {
    *out << param.name;
}

class InitInputFailureTest : public InputFixture,
                             public ::testing::WithParamInterface<InitFailure> {};

TEST_P(InitInputFailureTest, StopsAtTheFailingStepAndKeepsWhatIsOpen) {
    const InitFailure& failure = GetParam();
    // Only the chosen step fails; the others keep the results of the default script.
    scriptedInput.*failure.step = INPUT_FAILED;
    // A working controller is on offer, so a null controllerDevice at the end shows that the
    // failure kept it from being opened.
    scriptedInput.controllers = {INPUT_OK};
    EXPECT_EQ(InitInput(input, TEST_MODULE, TEST_WINDOW), 0);
    // The expected record is the first callsMade entries: with 7, the system call, five keyboard
    // calls up to Acquire, and CreateDevice mouse. Anything called after the failure would make
    // the lists differ.
    Calls expected(SET_UP_TO_ENUMERATION.begin(),
                   SET_UP_TO_ENUMERATION.begin() + static_cast<std::ptrdiff_t>(failure.callsMade));
    EXPECT_THAT(scriptedInputCalls, ElementsAreArray(expected));
    EXPECT_EQ(input.keyboardDevice != nullptr, failure.keyboardOpen);
    EXPECT_EQ(input.mouseDevice != nullptr, failure.mouseOpen);
    EXPECT_EQ(input.controllerDevice, nullptr);
}

// A device whose creation fails stays null, while those opened earlier stay open: the mouse
// failure leaves the keyboard, and the enumeration failure leaves both.
INSTANTIATE_TEST_SUITE_P(
    Steps, InitInputFailureTest,
    ::testing::Values(InitFailure{"Create", &ScriptedInputScript::createResult, 1, false, false},
                      InitFailure{"Keyboard", &ScriptedInputScript::keyboardResult, 2, false,
                                  false},
                      InitFailure{"Mouse", &ScriptedInputScript::mouseResult, 7, true, false},
                      InitFailure{"Enumeration", &ScriptedInputScript::enumResult, 11, true, true}),
    [](const ::testing::TestParamInfo<InitFailure>& paramInfo) { return paramInfo.param.name; });

// Creation, the first recorded step, is made to fail, so the tables can be empty only if they are
// cleared regardless of how far set-up gets.
TEST_F(InitInputTest, EmptiesTheKeyTablesFirst) {
    input.onKeyPress[SCAN_LEFT] = Nothing;
    input.onKeyRelease[SCAN_A] = Nothing;
    input.onKeyHeld[0] = Nothing;
    scriptedInput.createResult = INPUT_FAILED;
    InitInput(input, TEST_MODULE, TEST_WINDOW);
    for (int key = 0; key < KEY_COUNT; ++key) {
        ASSERT_EQ(input.onKeyPress[key], nullptr) << key;
        ASSERT_EQ(input.onKeyRelease[key], nullptr) << key;
        ASSERT_EQ(input.onKeyHeld[key], nullptr) << key;
    }
}

// Every device is unacquired before the first is released, and the system object goes last, after
// the devices created from it. All four pointers must end null.
TEST_F(ReleaseInputTest, UnacquiresAllThenReleasesAllMouseFirst) {
    scriptedInput.controllers = {INPUT_OK};
    InitInput(input, TEST_MODULE, TEST_WINDOW);
    scriptedInputCalls.clear();
    EXPECT_EQ(ReleaseInput(input), 1);
    EXPECT_THAT(scriptedInputCalls,
                ElementsAre("Unacquire mouse", "Unacquire keyboard", "Unacquire controller0",
                            "Release mouse", "Release keyboard", "Release controller0",
                            "Release system"));
    EXPECT_EQ(input.directInput, nullptr);
    EXPECT_EQ(input.keyboardDevice, nullptr);
    EXPECT_EQ(input.mouseDevice, nullptr);
    EXPECT_EQ(input.controllerDevice, nullptr);
}

// No controller is scripted here, so no controller calls may appear.
TEST_F(ReleaseInputTest, SkipsMissingDevices) {
    InitInput(input, TEST_MODULE, TEST_WINDOW);
    scriptedInputCalls.clear();
    EXPECT_EQ(ReleaseInput(input), 1);
    EXPECT_THAT(scriptedInputCalls,
                ElementsAre("Unacquire mouse", "Unacquire keyboard", "Release mouse",
                            "Release keyboard", "Release system"));

    // A second release finds only null pointers: it makes no calls and still returns 1, so
    // releasing twice is allowed.
    scriptedInputCalls.clear();
    EXPECT_EQ(ReleaseInput(input), 1);
    EXPECT_THAT(scriptedInputCalls, ElementsAre());
}

// The mouse never opened, so only the keyboard and the system object are closed. A caller can
// therefore release after a set-up that returned 0.
TEST_F(ReleaseInputTest, AfterAFailedSetUpReleasesWhatWasOpened) {
    scriptedInput.mouseResult = INPUT_FAILED;
    InitInput(input, TEST_MODULE, TEST_WINDOW);
    scriptedInputCalls.clear();
    EXPECT_EQ(ReleaseInput(input), 1);
    EXPECT_THAT(scriptedInputCalls,
                ElementsAre("Unacquire keyboard", "Release keyboard", "Release system"));
}

} // namespace
