// The scripted process end and new run that the fake backend puts in place of the real ones.

#include "platform/fake/ScriptedConsole.h"
#include "platform/fake/ScriptedProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds EVENT_LIMIT = 10s;

} // namespace

TEST(ScriptedNewRun, CountsTheStartsAndAnswersAsScripted) {
    ScriptedProcessReset();
    EXPECT_TRUE(StartNewRun());
    ScriptedNewRunStarts(false);
    EXPECT_FALSE(StartNewRun());
    EXPECT_EQ(ScriptedNewRuns(), 2);
    ScriptedProcessReset();
    EXPECT_EQ(ScriptedNewRuns(), 0);
    EXPECT_TRUE(StartNewRun());
}

TEST(ScriptedProcessEnd, KeepsTheFirstStatusAndHoldsEveryThreadThatEnds) {
    ScriptedProcessReset();
    int status = -1;
    EXPECT_FALSE(ScriptedProcessEnded(0ms, status)) << "nothing has ended yet";
    static std::atomic<int> returned{0}; // outlives the held thread
    // Held for the rest of the process, as the real call would end it: never joined.
    std::thread([] {
        EndProcessNow(3);
        ++returned;
    }).detach();
    ASSERT_TRUE(ScriptedProcessEnded(EVENT_LIMIT, status));
    EXPECT_EQ(status, 3);
    std::thread([] { EndProcessNow(7); }).detach();
    ASSERT_TRUE(ScriptedProcessEnded(EVENT_LIMIT, status, 2));
    EXPECT_EQ(status, 3) << "the process ended with the first status";
    EXPECT_EQ(returned.load(), 0) << "an ended thread went on";
}

TEST(ScriptedProcessEnd, AResetForgetsTheEnd) {
    ScriptedProcessReset();
    std::thread([] { EndProcessNow(1); }).detach();
    int status = -1;
    ASSERT_TRUE(ScriptedProcessEnded(EVENT_LIMIT, status));
    ScriptedProcessReset();
    EXPECT_FALSE(ScriptedProcessEnded(0ms, status));
}

TEST(ScriptedConsole, APauseReturnsAtOnceAndIsCounted) {
    const int before = ScriptedConsolePauses();
    ConsolePause();
    ConsolePause();
    EXPECT_EQ(ScriptedConsolePauses(), before + 2);
}
