/*
 * Drives the LAN answerer with datagrams on a hand-moved clock and checks which ones it answers
 * and with what bytes. Each table row is a list of arrivals that one answerer sees in order, so
 * what earlier queries used up still counts for later ones. A separate test reads the reply bytes.
 */
#include "server/LanAnswerer.h"
#include "shared/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// The whole datagram has to match: the table shows that a last byte of 2, or one byte more, gets
// no answer.
const Bytes QUERY = {'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 1};

// Whether each datagram, at its time after the first, is answered.
struct Arrival {
    std::chrono::milliseconds at;
    Bytes datagram;
    bool answered;
};

struct RateCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    std::vector<Arrival> arrivals;
};

class LanAnswererRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(LanAnswererRate, AnswersQueriesAtMostAtItsRate) {
    ManualClock clock;
    LanAnswerer answerer(clock);
    std::chrono::milliseconds passed{0};
    int index = 0;
    for (const Arrival& arrival : GetParam().arrivals) {
        // Arrival times count from the start of the case but the clock moves by steps, so a row
        // must list them in rising order: 199 ms then 200 ms advances it by 1 ms.
        clock.Advance(arrival.at - passed);
        passed = arrival.at;
        LanReplyBytes reply{};
        EXPECT_EQ(
            answerer.Answer(arrival.datagram, LanServerState::WAITS_FOR_PLAYER_1, 3003, reply),
            arrival.answered)
            << "datagram " << index << " at " << arrival.at.count() << " ms";
        ++index;
    }
}

std::vector<Arrival> Queries(int count, std::chrono::milliseconds at, bool answered) {
    return std::vector<Arrival>(static_cast<std::size_t>(count), Arrival{at, QUERY, answered});
}

std::vector<Arrival> Joined(std::initializer_list<std::vector<Arrival>> parts) {
    std::vector<Arrival> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Five answers are available at first and one comes back each 200 ms, up to five. After five at 0
// ms, a query at 199 ms is refused, 200 ms is answered, 201 ms is refused and 400 ms is answered.
INSTANTIATE_TEST_SUITE_P(
    Arrivals, LanAnswererRate,
    ::testing::Values(
        RateCase{"FiveAtOnceThenNone", Joined({Queries(5, 0ms, true), Queries(3, 0ms, false)})},
        RateCase{"OneMoreEachFifthOfASecond",
                 Joined({Queries(5, 0ms, true), Queries(1, 199ms, false), Queries(1, 200ms, true),
                         Queries(1, 201ms, false), Queries(1, 400ms, true)})},
        RateCase{"NeverMoreThanFiveSaved", Joined({Queries(5, 0ms, true), Queries(5, 60000ms, true),
                                                   Queries(1, 60000ms, false)})},
        RateCase{"FiveASecondForLong",
                 Joined({Queries(5, 0ms, true), Queries(1, 1000ms, true), Queries(1, 1000ms, true),
                         Queries(1, 1000ms, true), Queries(1, 1000ms, true),
                         Queries(1, 1000ms, true), Queries(1, 1000ms, false)})},
        RateCase{"AnythingElseCostsNothing",
                 Joined({std::vector<Arrival>(50, Arrival{0ms, Bytes{1, 2, 3}, false}),
                         {Arrival{0ms, Bytes{}, false},
                          Arrival{0ms, Bytes{'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 2}, false},
                          Arrival{0ms, Bytes{'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 1, 0}, false},
                          Arrival{0ms, Bytes{'T', 'W', 'A', 'N', 1, 1, 0xBB, 0x0B}, false}},
                         Queries(5, 0ms, true)})}),
    [](const ::testing::TestParamInfo<RateCase>& param) { return param.param.name; });

// The port goes low byte first: 4000 is 0x0FA0, sent as A0 0F.
TEST(LanAnswerer, RepliesWithTheStateAndPortItIsGiven) {
    ManualClock clock;
    LanAnswerer answerer(clock);
    LanReplyBytes reply{};
    ASSERT_TRUE(answerer.Answer(QUERY, LanServerState::WAITS_FOR_PLAYER_2, 4000, reply));
    EXPECT_EQ(Bytes(reply.begin(), reply.end()), (Bytes{'T', 'W', 'A', 'N', 1, 2, 0xA0, 0x0F}));
    ASSERT_TRUE(answerer.Answer(QUERY, LanServerState::FULL, 3003, reply));
    EXPECT_EQ(Bytes(reply.begin(), reply.end()), (Bytes{'T', 'W', 'A', 'N', 1, 3, 0xBB, 0x0B}));
}

} // namespace
