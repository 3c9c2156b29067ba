// The opening of a connection on the scripted sockets: every wait lets the next arrival of the
// script happen, so a test decides what has come by each wait (once the script is over the server
// counts as having closed). The clock is moved by hand.

#include "client/match/MatchRecords.h"
#include "client/net/ServerOpening.h"
#include "platform/fake/ScriptedNet.h"
#include "shared/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

Arrival Bytes(std::vector<std::uint8_t> bytes) {
    return Arrival{0, ArrivalKind::BYTES, std::move(bytes)};
}

Arrival Event(ArrivalKind kind) {
    return Arrival{0, kind, {}};
}

// The start word as the server sends it: the 32-bit value 0, little-endian.
const Arrival START_WORD = Bytes({0x00, 0x00, 0x00, 0x00});

class ServerOpening : public ::testing::Test {
  protected:
    void SetUp() override { InitZones(match.zones, match.pieceDraw); }
    void TearDown() override { ScriptedNetReset({}); }

    // The opening on connection 0 of the script, with a `between` that notes each step it is
    // called for and answers goOn.
    OpeningOutcome Open(std::vector<Arrival> script, std::chrono::milliseconds wait = 60s,
                        bool goOn = true) {
        ScriptedNetReset(std::move(script));
        const OpeningWaits waits{100ms, [this, goOn](OpeningStep step) {
                                     steps.push_back(step);
                                     return goOn;
                                 }};
        return TakeOpening(ScriptedConnection(0), match, clock, wait, waits);
    }

    Match match;
    ManualClock clock{ManualClock::Sleeps::KEEP_TIME};
    std::vector<OpeningStep> steps;
};

} // namespace

// The speed byte is a signed byte: widened with its sign, 0xFE is -2 and 0x80 is -128. A read that
// widened it without its sign would give 254 and 128.
TEST_F(ServerOpening, TheSpeedByteIsWidenedWithItsSign) {
    struct Case {
        std::uint8_t byte;
        std::int32_t speed;
    };
    const Case cases[] = {{0x00, 0}, {0x05, 5}, {0x7F, 127}, {0xFE, -2}, {0xFF, -1}, {0x80, -128}};
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(Open({Bytes({c.byte}), START_WORD}), OpeningOutcome::STARTED)
            << "byte " << int{c.byte};
        EXPECT_EQ(match.zones[0].speed, c.speed) << "byte " << int{c.byte};
    }
}

// Once the speed byte has come the records have their initial contents and the start word is kept
// in the own zone's stateMarker.
TEST_F(ServerOpening, TheSpeedByteSetsUpTheRecordsAndTheStartWordIsKept) {
    match.sharedMatch.records[1].zoneId = 7;
    match.viewMatch.records[0].changed = 0;
    EXPECT_EQ(Open({Bytes({0x01}), Bytes({0x2A, 0x00, 0x00, 0x00})}), OpeningOutcome::STARTED);
    EXPECT_EQ(match.zones[0].stateMarker, 42);
    EXPECT_EQ(match.sharedMatch.records[1].zoneId, 1);
    EXPECT_EQ(match.viewMatch.records[0].changed, 1);
    EXPECT_EQ(LoadOwnResult(match.sharedMatch), ZONE_PLAYING);
    EXPECT_TRUE(steps.empty()) << "no wait came up empty";
}

TEST_F(ServerOpening, EachEndHasItsOutcome) {
    struct Case {
        const char* name;
        std::vector<Arrival> script;
        std::chrono::milliseconds wait;
        OpeningOutcome outcome;
        std::int32_t stateMarker; // STATE_WAITING (3) when no start word was stored
    };
    const std::vector<Case> cases = {
        {"CloseBeforeTheSpeedByte",
         {Event(ArrivalKind::CLOSE)},
         60s,
         OpeningOutcome::SPEED_BYTE_MISSING,
         3},
        {"ResetBeforeTheSpeedByte",
         {Event(ArrivalKind::RESET)},
         60s,
         OpeningOutcome::SPEED_BYTE_MISSING,
         3},
        {"NothingWithinTheWait",
         {Bytes({0x00}), Event(ArrivalKind::SILENCE), START_WORD},
         0ms,
         OpeningOutcome::START_WORD_PENDING,
         3},
        {"CloseBeforeTheStartWord",
         {Bytes({0x00}), Event(ArrivalKind::CLOSE)},
         60s,
         OpeningOutcome::STARTED,
         3},
        {"HalfAStartWordThenClose",
         {Bytes({0x00}), Bytes({0x09, 0x00}), Event(ArrivalKind::CLOSE)},
         60s,
         OpeningOutcome::STARTED,
         3},
        {"ResetBeforeTheStartWord",
         {Bytes({0x00}), Event(ArrivalKind::RESET)},
         60s,
         OpeningOutcome::START_WORD_FAILED,
         3},
        {"SpeedByteAndStartWordInOnePiece",
         {Bytes({0x00, 0x09, 0x00, 0x00, 0x00})},
         60s,
         OpeningOutcome::STARTED,
         9},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(Open(c.script, c.wait), c.outcome) << c.name;
        EXPECT_EQ(match.zones[0].stateMarker, c.stateMarker) << c.name;
    }
}

TEST_F(ServerOpening, AWaitOnAnInvalidSocketFails) {
    const OpeningWaits waits{100ms, {}};
    EXPECT_EQ(TakeOpening(Socket{}, match, clock, 60s, waits), OpeningOutcome::SPEED_WAIT_FAILED);
}

// `between` comes after each wait that found nothing, told which step is awaited; a false answer
// ends the opening at once, in either step.
TEST_F(ServerOpening, BetweenTheWaitsTheCallerIsAskedWhetherToGoOn) {
    EXPECT_EQ(Open({Event(ArrivalKind::SILENCE), Event(ArrivalKind::SILENCE), Bytes({0x00}),
                    Event(ArrivalKind::SILENCE), START_WORD}),
              OpeningOutcome::STARTED);
    EXPECT_EQ(steps, (std::vector<OpeningStep>{OpeningStep::SPEED_BYTE, OpeningStep::SPEED_BYTE,
                                               OpeningStep::START_WORD}));

    SetUp();
    steps.clear();
    EXPECT_EQ(Open({Event(ArrivalKind::SILENCE), Bytes({0x00})}, 60s, false),
              OpeningOutcome::STOPPED);
    EXPECT_EQ(steps, std::vector<OpeningStep>{OpeningStep::SPEED_BYTE});
    EXPECT_EQ(match.zones[0].speed, 0);

    SetUp();
    steps.clear();
    EXPECT_EQ(Open({Bytes({0x03}), Event(ArrivalKind::SILENCE), START_WORD}, 60s, false),
              OpeningOutcome::STOPPED);
    EXPECT_EQ(steps, std::vector<OpeningStep>{OpeningStep::START_WORD});
    EXPECT_EQ(match.zones[0].speed, 3);
}

// The start word is awaited for the wait on the clock, not for a number of waits: with time
// standing still the waits go on; once the clock has passed the wait the match starts without it.
TEST_F(ServerOpening, TheStartWordIsAwaitedForTheWaitOnTheClock) {
    clock.StepEachReading(400ms);
    std::vector<Arrival> script = {Bytes({0x00})};
    for (int silence = 0; silence < 10; ++silence) {
        script.push_back(Event(ArrivalKind::SILENCE));
    }
    script.push_back(START_WORD); // too late
    EXPECT_EQ(Open(script, 1000ms), OpeningOutcome::START_WORD_PENDING);
    // Readings at 0.4 s and 0.8 s leave time; at 1.2 s none is left.
    EXPECT_EQ(steps, std::vector<OpeningStep>(2, OpeningStep::START_WORD));
}
