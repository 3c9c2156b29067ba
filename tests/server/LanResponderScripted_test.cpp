// The server's LAN port on the fake backend's scripted datagrams and a manual clock: the answer
// rate (5 at once, 5 a second after that) over the responder's own socket, as the relay serves it
// between its waits, and the replies that go back to each sender.

#include "platform/fake/ScriptedDatagram.h"
#include "platform/fake/ScriptedNet.h"
#include "server/LanResponder.h"
#include "shared/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

const Bytes QUERY = {'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 1};
constexpr std::uint16_t LAN_PORT = 3003;
constexpr std::uint16_t TCP_PORT = 4000;
constexpr milliseconds SLICE = 20ms;

// `count` datagrams at `at`, from 10.0.0.first, 10.0.0.first+1, ... at port 50000.
std::vector<DatagramArrival> From(milliseconds at, int first, int count,
                                  const Bytes& bytes = QUERY) {
    std::vector<DatagramArrival> arrivals;
    arrivals.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        arrivals.push_back(DatagramArrival{
            at, 0, Ipv4Address{{10, 0, 0, static_cast<std::uint8_t>(first + i)}}, 50000, bytes});
    }
    return arrivals;
}

std::vector<DatagramArrival> Joined(std::initializer_list<std::vector<DatagramArrival>> parts) {
    std::vector<DatagramArrival> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

struct RateCase {
    const char* name;
    std::vector<DatagramArrival> arrivals;
    milliseconds servedFor;
    // Each reply as "<time in ms> <last byte of the address it went to>".
    std::vector<std::string> replies;
};

void PrintTo(const RateCase& c, std::ostream* out) {
    *out << c.name;
}

class LanResponderRate : public ::testing::TestWithParam<RateCase> {
  protected:
    void SetUp() override {
        ScriptedNetReset({});
        ScriptedWaitPasses([this](milliseconds passed) { clock.Advance(passed); });
    }
    void TearDown() override {
        ScriptedWaitPasses({});
        ScriptedNetReset({});
    }

    // Waits on the responder's socket in slices and serves it whenever it is readable, as the
    // relay does while it waits for players, until `servedFor` has passed on the clock.
    void ServeFor(LanResponder& responder, milliseconds servedFor) {
        const Clock::TimePoint end = clock.Now() + servedFor;
        for (int slice = 0; slice < 100000 && clock.Now() < end; ++slice) {
            NetWaitItem item{responder.WaitSocket(), true};
            ASSERT_GE(NetWait(&item, 1, static_cast<int>(SLICE.count())), 0);
            if (item.readable) {
                responder.Serve(LanServerState::WAITS_FOR_PLAYER_2, TCP_PORT);
            }
        }
    }

    ManualClock clock{ManualClock::Sleeps::KEEP_TIME};
};

TEST_P(LanResponderRate, AnswersAtMostFiveAtOnceAndFiveASecond) {
    const RateCase& c = GetParam();
    ScriptedDatagrams(c.arrivals);
    LanResponder responder(clock);
    ASSERT_TRUE(responder.Open(LAN_PORT));
    ServeFor(responder, c.servedFor);
    std::vector<std::string> replies;
    for (const SentDatagram& sent : ScriptedSentDatagrams()) {
        EXPECT_EQ(sent.bytes, (Bytes{'T', 'W', 'A', 'N', 1, 2, 0xA0, 0x0F}));
        EXPECT_EQ(sent.toPort, 50000);
        replies.push_back(std::to_string(sent.at.count()) + " " + std::to_string(sent.to.bytes[3]));
    }
    EXPECT_EQ(replies, c.replies);
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, LanResponderRate,
    ::testing::Values(
        RateCase{"FiveOfEightAtOnce", From(0ms, 1, 8), 100ms, {"0 1", "0 2", "0 3", "0 4", "0 5"}},
        RateCase{"OneMoreEachFifthOfASecond",
                 Joined({From(0ms, 1, 5), From(100ms, 6, 1), From(200ms, 7, 1), From(300ms, 8, 1),
                         From(400ms, 9, 1)}),
                 500ms,
                 {"0 1", "0 2", "0 3", "0 4", "0 5", "200 7", "400 9"}},
        RateCase{"AQuietSecondGivesFiveAgain",
                 Joined({From(0ms, 1, 5), From(1200ms, 11, 6)}),
                 1300ms,
                 {"0 1", "0 2", "0 3", "0 4", "0 5", "1200 11", "1200 12", "1200 13", "1200 14",
                  "1200 15"}},
        RateCase{"JunkUsesNoAnswer",
                 Joined({From(0ms, 1, 20, Bytes{1, 2, 3}), From(0ms, 30, 5)}),
                 100ms,
                 {"0 30", "0 31", "0 32", "0 33", "0 34"}}),
    [](const ::testing::TestParamInfo<RateCase>& param) { return param.param.name; });

TEST(LanResponder, APortThatIsHeldLeavesItClosed) {
    ScriptedNetReset({});
    ManualClock clock;
    LanResponder first(clock);
    ASSERT_TRUE(first.Open(LAN_PORT));
    LanResponder second(clock);
    EXPECT_FALSE(second.Open(LAN_PORT));
    EXPECT_FALSE(second.IsOpen());
    second.Serve(LanServerState::FULL, TCP_PORT);
    EXPECT_TRUE(ScriptedSentDatagrams().empty());
}

} // namespace
