// The search for a server on the LAN in its own time: the scripted datagrams (platform/fake) pass
// the waits' time on a manual clock, so the 3 s limit, the resend each second and the settle time
// after a first answer are tested to the millisecond and at once.

#include "client/net/LanSearch.h"
#include "platform/fake/ScriptedDatagram.h"
#include "platform/fake/ScriptedNet.h"
#include "shared/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

const Bytes QUERY = {'T', 'W', 'Q', 'U', 'E', 'R', 'Y', 1};
const Ipv4Address SUBNET_BROADCAST{{192, 168, 1, 255}};
const Ipv4Address LOOPBACK{{127, 0, 0, 1}};
constexpr std::uint16_t QUERY_PORT = 3003;

// The reply of a server at 192.168.1.host: its state byte and TCP port.
struct Reply {
    milliseconds at;
    std::uint8_t host;
    std::uint8_t state; // 1 waits for player 1, 2 for player 2, 3 full
    std::uint16_t port;
};

DatagramArrival ReplyArrival(const Reply& reply) {
    return DatagramArrival{reply.at, 0, Ipv4Address{{192, 168, 1, reply.host}}, 3003,
                           Bytes{'T', 'W', 'A', 'N', 1, reply.state,
                                 static_cast<std::uint8_t>(reply.port & 0xFF),
                                 static_cast<std::uint8_t>(reply.port >> 8)}};
}

// A search on a manual clock that the scripted waits move, with one interface that broadcasts.
class ScriptedLanSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        ScriptedNetReset({});
        ScriptedWaitPasses([this](milliseconds passed) { clock.Advance(passed); });
        ScriptedBroadcastAddresses({SUBNET_BROADCAST});
        start = clock.Now();
    }
    void TearDown() override {
        ScriptedWaitPasses({});
        ScriptedNetReset({});
    }

    milliseconds Elapsed() { return std::chrono::duration_cast<milliseconds>(clock.Now() - start); }

    // The times of the queries sent, each with the address it went to.
    static std::vector<std::string> Queries() {
        std::vector<std::string> queries;
        for (const SentDatagram& sent : ScriptedSentDatagrams()) {
            EXPECT_EQ(sent.bytes, QUERY);
            EXPECT_EQ(sent.toPort, QUERY_PORT);
            queries.push_back(std::to_string(sent.at.count()) + " " +
                              std::to_string(sent.to.bytes[0]) + "." +
                              std::to_string(sent.to.bytes[3]));
        }
        return queries;
    }

    ManualClock clock{ManualClock::Sleeps::KEEP_TIME};
    Clock::TimePoint start;
};

struct SearchCase {
    const char* name;
    std::vector<Reply> replies;
    LanSearchStatus status;
    std::uint8_t host;  // when FOUND
    std::uint16_t port; // when FOUND
    milliseconds ends;  // on the clock, from the search's start
    std::vector<std::string> queries;
};

void PrintTo(const SearchCase& c, std::ostream* out) {
    *out << c.name;
}

class ScriptedLanSearchCase : public ScriptedLanSearch,
                              public ::testing::WithParamInterface<SearchCase> {};

TEST_P(ScriptedLanSearchCase, EndsWhenTheAnswersSay) {
    const SearchCase& c = GetParam();
    std::vector<DatagramArrival> arrivals;
    for (const Reply& reply : c.replies) {
        arrivals.push_back(ReplyArrival(reply));
    }
    ScriptedDatagrams(arrivals);
    LanServer found{};
    const LanSearchStatus status = SearchLan(found, clock, nullptr);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(Elapsed(), c.ends);
    if (c.status == LanSearchStatus::FOUND) {
        EXPECT_EQ(found.address.bytes[0], 192);
        EXPECT_EQ(found.address.bytes[3], c.host);
        EXPECT_EQ(found.port, c.port);
    }
    EXPECT_EQ(Queries(), c.queries);
}

const std::vector<std::string> THREE_QUERIES = {"0 192.255",  "0 127.1",      "1000 192.255",
                                                "1000 127.1", "2000 192.255", "2000 127.1"};

INSTANTIATE_TEST_SUITE_P(
    Answers, ScriptedLanSearchCase,
    ::testing::Values(SearchCase{"NoAnswerEndsAfterThreeSecondsOfQueries",
                                 {},
                                 LanSearchStatus::NONE_FOUND,
                                 0,
                                 0,
                                 3000ms,
                                 THREE_QUERIES},
                      SearchCase{"FullServersAreNeverTaken",
                                 {{100ms, 4, 3, 3003}, {1500ms, 5, 3, 3003}},
                                 LanSearchStatus::NONE_FOUND,
                                 0,
                                 0,
                                 3000ms,
                                 THREE_QUERIES},
                      SearchCase{"JunkIsNoAnswer",
                                 {{100ms, 4, 9, 3003}},
                                 LanSearchStatus::NONE_FOUND,
                                 0,
                                 0,
                                 3000ms,
                                 THREE_QUERIES},
                      SearchCase{"AnAnswerAfterTheThreeSecondsComesTooLate",
                                 {{3001ms, 4, 2, 3003}},
                                 LanSearchStatus::NONE_FOUND,
                                 0,
                                 0,
                                 3000ms,
                                 THREE_QUERIES},
                      SearchCase{"AServerWaitingForPlayer2EndsTheSearchAtOnce",
                                 {{400ms, 7, 2, 4000}},
                                 LanSearchStatus::FOUND,
                                 7,
                                 4000,
                                 400ms,
                                 {"0 192.255", "0 127.1"}},
                      SearchCase{"AServerWaitingForPlayer1IsTakenAfterTheSettleTime",
                                 {{500ms, 7, 1, 3003}},
                                 LanSearchStatus::FOUND,
                                 7,
                                 3003,
                                 1000ms,
                                 {"0 192.255", "0 127.1"}},
                      SearchCase{"Player2WithinTheSettleTimeIsTakenInstead",
                                 {{500ms, 7, 1, 3003}, {700ms, 8, 2, 3004}},
                                 LanSearchStatus::FOUND,
                                 8,
                                 3004,
                                 700ms,
                                 {"0 192.255", "0 127.1"}},
                      SearchCase{"Player2AfterTheSettleTimeComesTooLate",
                                 {{500ms, 7, 1, 3003}, {1100ms, 8, 2, 3004}},
                                 LanSearchStatus::FOUND,
                                 7,
                                 3003,
                                 1000ms,
                                 {"0 192.255", "0 127.1"}},
                      SearchCase{"QueriesStopOnceAServerHasAnswered",
                                 {{1500ms, 7, 1, 3003}},
                                 LanSearchStatus::FOUND,
                                 7,
                                 3003,
                                 2000ms,
                                 {"0 192.255", "0 127.1", "1000 192.255", "1000 127.1"}},
                      SearchCase{"TheSettleTimeNeverGoesPastTheThreeSeconds",
                                 {{2900ms, 7, 1, 3003}},
                                 LanSearchStatus::FOUND,
                                 7,
                                 3003,
                                 3000ms,
                                 THREE_QUERIES},
                      // Two players who search at the same moment see every server wait for
                      // player 1, each in its own order of arrival: both take the lowest.
                      SearchCase{"TheLowestAddressWaitingForPlayer1IsTaken",
                                 {{500ms, 9, 1, 3003}, {510ms, 4, 1, 3003}, {520ms, 6, 1, 3003}},
                                 LanSearchStatus::FOUND,
                                 4,
                                 3003,
                                 1000ms,
                                 {"0 192.255", "0 127.1"}},
                      SearchCase{"TheSameServerWhateverTheOrderOfArrival",
                                 {{500ms, 4, 1, 3003}, {510ms, 6, 1, 3003}, {520ms, 9, 1, 3003}},
                                 LanSearchStatus::FOUND,
                                 4,
                                 3003,
                                 1000ms,
                                 {"0 192.255", "0 127.1"}},
                      SearchCase{"AServerSlowToAnswerIsStillCompared",
                                 {{20ms, 9, 1, 3003}, {510ms, 4, 1, 3003}},
                                 LanSearchStatus::FOUND,
                                 4,
                                 3003,
                                 520ms,
                                 {"0 192.255", "0 127.1"}},
                      SearchCase{"AnAnswerAfterTheSettleTimeIsNotCompared",
                                 {{20ms, 9, 1, 3003}, {530ms, 4, 1, 3003}},
                                 LanSearchStatus::FOUND,
                                 9,
                                 3003,
                                 520ms,
                                 {"0 192.255", "0 127.1"}},
                      SearchCase{"OfOneAddressTheLowerPort",
                                 {{500ms, 4, 1, 4000}, {510ms, 4, 1, 3003}, {520ms, 4, 1, 3500}},
                                 LanSearchStatus::FOUND,
                                 4,
                                 3003,
                                 1000ms,
                                 {"0 192.255", "0 127.1"}},
                      // The other player has already connected to the lowest: a later search
                      // sees it wait for player 2 and takes it at once, wherever it ranks.
                      SearchCase{"WherePlayer1WaitsWhateverItsAddress",
                                 {{500ms, 4, 1, 3003}, {510ms, 9, 2, 3003}, {520ms, 6, 2, 3003}},
                                 LanSearchStatus::FOUND,
                                 9,
                                 3003,
                                 510ms,
                                 {"0 192.255", "0 127.1"}},
                      SearchCase{"AFullServerAtALowerAddressIsPassedOver",
                                 {{500ms, 2, 3, 3003}, {510ms, 6, 1, 3003}},
                                 LanSearchStatus::FOUND,
                                 6,
                                 3003,
                                 1010ms,
                                 {"0 192.255", "0 127.1"}}),
    [](const ::testing::TestParamInfo<SearchCase>& param) { return param.param.name; });

TEST_F(ScriptedLanSearch, WithoutABroadcastingInterfaceItAsksTheWholeNetwork) {
    ScriptedBroadcastAddresses({});
    ScriptedDatagrams({ReplyArrival({10ms, 7, 2, 3003})});
    LanServer found{};
    EXPECT_EQ(SearchLan(found, clock, nullptr), LanSearchStatus::FOUND);
    EXPECT_EQ(Queries(), (std::vector<std::string>{"0 255.255", "0 127.1"}));
}

TEST_F(ScriptedLanSearch, WhenNoQueryCanBeSentItEndsAtOnce) {
    ScriptedUnreachable({SUBNET_BROADCAST, LOOPBACK});
    LanServer found{};
    EXPECT_EQ(SearchLan(found, clock, nullptr), LanSearchStatus::NONE_FOUND);
    EXPECT_EQ(Elapsed(), 0ms);
}

TEST_F(ScriptedLanSearch, KeepWaitingIsAskedAtLeastEveryFiftyMillisecondsAndCanStopIt) {
    std::vector<milliseconds> asked;
    const auto keepWaiting = [&] {
        asked.push_back(Elapsed());
        return asked.size() < 4;
    };
    LanServer found{};
    EXPECT_EQ(SearchLan(found, clock, keepWaiting), LanSearchStatus::STOPPED);
    EXPECT_EQ(asked, (std::vector<milliseconds>{50ms, 100ms, 150ms, 200ms}));
}

} // namespace
