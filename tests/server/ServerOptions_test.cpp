// The server's command line.
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool Parse(const std::vector<const char*>& args, ServerOptions& options, std::string& error) {
    const char* argv[8] = {"server"};
    std::copy(args.begin(), args.end(), argv + 1);
    return ParseServerOptions(static_cast<int>(args.size() + 1), argv, options, error);
}

struct PortCase {
    const char* name;
    std::vector<const char*> args;
    std::uint16_t port;
};

class ServerOptionsTake : public ::testing::TestWithParam<PortCase> {};

TEST_P(ServerOptionsTake, ThePortToListenOn) {
    ServerOptions options;
    std::string error;
    ASSERT_TRUE(Parse(GetParam().args, options, error)) << error;
    EXPECT_EQ(options.port, GetParam().port);
}

INSTANTIATE_TEST_SUITE_P(
    Good, ServerOptionsTake,
    ::testing::Values(PortCase{"NoOptions", {}, 3003}, PortCase{"Port", {"--port", "4000"}, 4000},
                      PortCase{"LowestPort", {"--port", "1"}, 1},
                      PortCase{"HighestPort", {"--port", "65535"}, 65535},
                      PortCase{"LastOneCounts", {"--port", "4000", "--port", "4001"}, 4001}),
    [](const ::testing::TestParamInfo<PortCase>& param) { return param.param.name; });

struct BadCase {
    const char* name;
    std::vector<const char*> args;
};

class ServerOptionsRefuse : public ::testing::TestWithParam<BadCase> {};

TEST_P(ServerOptionsRefuse, WithAReason) {
    ServerOptions options;
    std::string error;
    EXPECT_FALSE(Parse(GetParam().args, options, error));
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bad, ServerOptionsRefuse,
    ::testing::Values(BadCase{"UnknownOption", {"--verbose"}}, BadCase{"Positional", {"4000"}},
                      BadCase{"MissingValue", {"--port"}}, BadCase{"PortZero", {"--port", "0"}},
                      BadCase{"PortTooHigh", {"--port", "65536"}},
                      BadCase{"PortNegative", {"--port", "-1"}},
                      BadCase{"PortNotANumber", {"--port", "http"}},
                      BadCase{"PortEmpty", {"--port", ""}},
                      BadCase{"PortWithBlank", {"--port", "40 00"}}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return param.param.name; });

} // namespace
