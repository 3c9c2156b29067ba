// The server's command line.
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Lays the arguments out as main would get them: the program's name at index 0, then args. The
// array has eight places and std::copy checks nothing, so a case may hold seven arguments at most.
// Places left over are null, as the one after the last argument is in a real argv.
bool Parse(const std::vector<const char*>& args, ServerOptions& options, std::string& error) {
    const char* argv[8] = {"server"};
    std::copy(args.begin(), args.end(), argv + 1);
    return ParseServerOptions(static_cast<int>(args.size() + 1), argv, options, error);
}

// The three numbers are the whole expected result, so a case for one option also shows that the
// others kept their defaults. The name becomes part of the test's name, which gtest limits to
// letters, digits and underscores, without duplicates.
struct GoodCase {
    const char* name;
    std::vector<const char*> args;
    std::uint16_t port;
    int matches;
    int paceMs;
};

class ServerOptionsTake : public ::testing::TestWithParam<GoodCase> {};

TEST_P(ServerOptionsTake, ThePortTheMatchesAndThePace) {
    ServerOptions options;
    std::string error;
    // Stops here on a refusal, with the parser's reason printed, because the fields compared below
    // would then mean little.
    ASSERT_TRUE(Parse(GetParam().args, options, error)) << error;
    EXPECT_EQ(options.port, GetParam().port);
    EXPECT_EQ(options.matches, GetParam().matches);
    EXPECT_EQ(options.paceMs, GetParam().paceMs);
}

// NoOptions pins the defaults: port 3003, one match, pace 0. Ports 1 and 65535 are the ends of the
// range, whose neighbours 0 and 65536 are among the refused cases.
INSTANTIATE_TEST_SUITE_P(
    Good, ServerOptionsTake,
    ::testing::Values(
        GoodCase{"NoOptions", {}, 3003, 1, 0}, GoodCase{"Port", {"--port", "4000"}, 4000, 1, 0},
        GoodCase{"LowestPort", {"--port", "1"}, 1, 1, 0},
        GoodCase{"HighestPort", {"--port", "65535"}, 65535, 1, 0},
        GoodCase{"LastOneCounts", {"--port", "4000", "--port", "4001"}, 4001, 1, 0},
        GoodCase{"MatchesWithoutEnd", {"--matches", "0"}, 3003, 0, 0},
        GoodCase{"TwoMatches", {"--matches", "2"}, 3003, 2, 0},
        GoodCase{"PortAndMatches", {"--matches", "100", "--port", "4000"}, 4000, 100, 0},
        GoodCase{"OldPace", {"--pace", "16"}, 3003, 1, 16},
        GoodCase{"OldPaceWithMatches", {"--matches", "0", "--pace", "16"}, 3003, 0, 16}),
    [](const ::testing::TestParamInfo<GoodCase>& param) { return param.param.name; });

struct BadCase {
    const char* name;
    std::vector<const char*> args;
};

class ServerOptionsRefuse : public ::testing::TestWithParam<BadCase> {};

TEST_P(ServerOptionsRefuse, WithAReason) {
    ServerOptions options;
    std::string error;
    EXPECT_FALSE(Parse(GetParam().args, options, error));
    // The string starts empty, so text in it can only come from the parser.
    EXPECT_FALSE(error.empty());
}

// 65536 cut to 16 bits would become 0, so the range has to be checked before the value is
// narrowed. "3x" and "40 00" begin with digits: a conversion that stops at the first other
// character would take them as 3 and 40. Pace 0 is the default but cannot be asked for.
INSTANTIATE_TEST_SUITE_P(
    Bad, ServerOptionsRefuse,
    ::testing::Values(
        BadCase{"UnknownOption", {"--verbose"}}, BadCase{"Positional", {"4000"}},
        BadCase{"MissingValue", {"--port"}}, BadCase{"PortZero", {"--port", "0"}},
        BadCase{"PortTooHigh", {"--port", "65536"}}, BadCase{"PortNegative", {"--port", "-1"}},
        BadCase{"PortNotANumber", {"--port", "http"}}, BadCase{"PortEmpty", {"--port", ""}},
        BadCase{"PortWithBlank", {"--port", "40 00"}}, BadCase{"MatchesMissing", {"--matches"}},
        BadCase{"MatchesNegative", {"--matches", "-1"}},
        BadCase{"MatchesNotANumber", {"--matches", "two"}},
        BadCase{"MatchesWithJunk", {"--matches", "3x"}}, BadCase{"PaceMissing", {"--pace"}},
        BadCase{"PaceOtherThanTheOld", {"--pace", "15"}}, BadCase{"PaceZero", {"--pace", "0"}},
        BadCase{"PaceNotANumber", {"--pace", "old"}}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return param.param.name; });

} // namespace

TEST(ServerOptions, TakesAJournalFolderAndRefusesAnEmptyOne) {
    ServerOptions options;
    std::string error;
    EXPECT_EQ(options.journalFolder, "");
    ASSERT_TRUE(Parse({"--journal", "/var/lib/matches", "--matches", "0"}, options, error))
        << error;
    EXPECT_EQ(options.journalFolder, "/var/lib/matches");
    EXPECT_EQ(options.matches, 0);
    // Here the value is present but empty (argc is 3), while below it is absent (argc is 2). Both
    // reuse the same error string, so each refusal must replace the text before it.
    EXPECT_FALSE(Parse({"--journal", ""}, options, error));
    EXPECT_EQ(error, "bad value for --journal: an empty folder name");
    EXPECT_FALSE(Parse({"--journal"}, options, error));
    EXPECT_EQ(error, "--journal needs a value");
}
