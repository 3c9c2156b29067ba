// The server's line in Config.txt: reading the first line of the file, and parsing it into a host
// and a port.
#include "client/net/ServerAddress.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs ReadServerLine and ParseServerLine through one table each, and joins them in a test that
// reads a file and parses its line. The two share the work: the reader hands the line on with its
// byte order mark and line end, and the parser takes that frame off before it decides between
// `auto`, a name, an address and a refusal. A refusal is told by the status alone and must leave
// the caller's ServerLine as it was. The last tests cover the texts made for people: the line as
// it is shown, and the reason for a refusal.
struct ReadCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold just letters,
    // digits and underscores, as GoogleTest asks.
    const char* name;
    std::string fileContent;
    std::string line;
};

class ReadServerLineFrom : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadServerLineFrom, TheFirstLineAsItIs) {
    const ReadCase& c = GetParam();
    const ScratchFolder folder;
    const std::filesystem::path path = folder.Path() / "Config.txt";
    {
        // Binary mode keeps the bytes as the row gives them on every platform, and the block
        // closes the file before it is read.
        std::ofstream out(path, std::ios::binary);
        out << c.fileContent;
    }
    // Filled beforehand so that the empty file shows that the reader overwrites the string instead
    // of leaving it alone.
    std::string line = "unchanged";
    EXPECT_TRUE(ReadServerLine(path.string().c_str(), line));
    EXPECT_EQ(line, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadServerLineFrom,
    ::testing::Values(ReadCase{"plain", "127.0.0.1\n", "127.0.0.1\n"},
                      ReadCase{"no_line_end", "10.0.0.2", "10.0.0.2"},
                      ReadCase{"further_lines", "10.1.1.1\n10.2.2.2\n", "10.1.1.1\n"},
                      ReadCase{"byte_order_mark",
                               "\xEF\xBB\xBF"
                               "localhost\n",
                               "\xEF\xBB\xBF"
                               "localhost\n"},
                      ReadCase{"empty", "", ""}, ReadCase{"empty_line", "\nlocalhost\n", "\n"},
                      ReadCase{"nul", std::string("1.2.3.4\0junk\n", 13), "1.2.3.4"},
                      ReadCase{"cut_after_300", std::string(310, 'b') + "\n",
                               std::string(300, 'b')}),
    [](const ::testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

// Text mode turns "\r\n" into "\n" on Windows only, so the line read differs; what the parser
// makes of it does not.
TEST(ReadServerLine, AWindowsLineEndIsNoPartOfTheServer) {
    const ScratchFolder folder;
    const std::filesystem::path path = folder.Path() / "Config.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "gamebox.local:4000\r\nsecond line\r\n";
    }
    std::string line;
    ASSERT_TRUE(ReadServerLine(path.string().c_str(), line));
    ServerLine server;
    // A "\r" left after the digits would count as text behind the port, which is refused as in the
    // row "gamebox:80x".
    ASSERT_EQ(ParseServerLine(line, server), ServerLineStatus::OK);
    EXPECT_EQ(server.host, "gamebox.local");
    EXPECT_EQ(server.port, 4000);
}

// An empty file is read with success and gives an empty line, so false tells the caller that the
// file could not be read, not that it held nothing.
TEST(ReadServerLine, AMissingFileIsAFailure) {
    std::string line;
    EXPECT_FALSE(ReadServerLine("/nonexistent/dir/Config.txt", line));
}

struct LineCase {
    const char* name;
    std::string line;
    // The last colon parts host from port: "a:b:80" is a bad host "a:b" and not a bad port "b:80".
    ServerLineStatus status;
    // The limit of 253 characters counts the host without its port, so a name of 253 passes with
    // ":4000" behind it.
    std::string host;    // for OK
    // 3003 when the line gives none. A given port has one to five digits and a value from 1 to
    // 65535, so "03003" is 3003 but "003003" is refused.
    std::uint16_t port;  // for OK
    // False for a dotted address, and also for a line without a port that has characters no name
    // may have, such as "game box". "0x7f000001:5" counts as a name.
    bool isName;         // for OK
    // Has a default so that rows not about `auto` can leave it out. When it is true the host is
    // empty and isName is false.
    bool isAuto = false; // for OK
};

constexpr ServerLineStatus OK = ServerLineStatus::OK;

class ParseServerLineCase : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParseServerLineCase, GivesHostAndPortOrWhyNot) {
    const LineCase& c = GetParam();
    ServerLine server;
    // A marker: a parser that wrote the host before it found the port bad would be caught by the
    // check in the else branch.
    server.host = "untouched";
    EXPECT_EQ(ParseServerLine(c.line, server), c.status);
    if (c.status == OK) {
        EXPECT_EQ(server.host, c.host);
        EXPECT_EQ(server.port, c.port);
        EXPECT_EQ(server.isName, c.isName);
        EXPECT_EQ(server.isAuto, c.isAuto);
    } else {
        EXPECT_EQ(server.host, "untouched") << "a refused line leaves the server as it was";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseServerLineCase,
    ::testing::Values(
        // An address and a name, each with and without a port.
        LineCase{"Address", "192.168.1.20", OK, "192.168.1.20", 3003, false},
        LineCase{"AddressWithPort", "192.168.1.20:4000", OK, "192.168.1.20", 4000, false},
        LineCase{"Name", "gamebox.local", OK, "gamebox.local", 3003, true},
        LineCase{"NameWithPort", "localhost:4000", OK, "localhost", 4000, true},
        LineCase{"NameWithHyphenUnderscoreAndDigits", "lan-box_2.example", OK, "lan-box_2.example",
                 3003, true},
        LineCase{"HexadecimalAddressIsLeftToTheResolver", "0x7f000001:5", OK, "0x7f000001", 5,
                 true},
        LineCase{"LowestPort", "h:1", OK, "h", 1, true},
        LineCase{"HighestPort", "h:65535", OK, "h", 65535, true},
        LineCase{"LeadingZerosInPort", "h:03003", OK, "h", 3003, true},
        // Bad ports.
        LineCase{"PortZero", "gamebox:0", ServerLineStatus::BAD_PORT, "", 0, false},
        LineCase{"PortTooHigh", "gamebox:65536", ServerLineStatus::BAD_PORT, "", 0, false},
        LineCase{"PortOfSixDigits", "10.0.0.1:003003", ServerLineStatus::BAD_PORT, "", 0, false},
        LineCase{"PortEmpty", "gamebox:", ServerLineStatus::BAD_PORT, "", 0, false},
        LineCase{"PortNegative", "gamebox:-1", ServerLineStatus::BAD_PORT, "", 0, false},
        LineCase{"PortWithSign", "gamebox:+80", ServerLineStatus::BAD_PORT, "", 0, false},
        LineCase{"PortNotANumber", "gamebox:http", ServerLineStatus::BAD_PORT, "", 0, false},
        LineCase{"PortWithBlank", "gamebox: 80", ServerLineStatus::BAD_PORT, "", 0, false},
        LineCase{"PortWithTrailingText", "gamebox:80x", ServerLineStatus::BAD_PORT, "", 0, false},
        LineCase{"TwoColons", "a:b:80", ServerLineStatus::BAD_HOST, "", 0, false},
        // Hosts that are no host.
        LineCase{"NoHostBeforePort", ":3003", ServerLineStatus::BAD_HOST, "", 0, false},
        LineCase{"BlankInHostBeforePort", "game box:3003", ServerLineStatus::BAD_HOST, "", 0,
                 false},
        // Empty lines.
        LineCase{"Empty", "", ServerLineStatus::EMPTY, "", 0, false},
        LineCase{"OnlyALineEnd", "\r\n", ServerLineStatus::EMPTY, "", 0, false},
        LineCase{"OnlyBlanks", " \t \n", ServerLineStatus::EMPTY, "", 0, false},
        LineCase{"OnlyAByteOrderMark", "\xEF\xBB\xBF\r\n", ServerLineStatus::EMPTY, "", 0, false},
        // Too long.
        LineCase{"LongestName", std::string(253, 'n'), OK, std::string(253, 'n'), 3003, true},
        LineCase{"LongestNameWithPort", std::string(253, 'n') + ":4000", OK, std::string(253, 'n'),
                 4000, true},
        LineCase{"NameTooLong", std::string(254, 'n'), ServerLineStatus::TOO_LONG, "", 0, false},
        LineCase{"NameTooLongWithPort", std::string(254, 'n') + ":4000", ServerLineStatus::TOO_LONG,
                 "", 0, false},
        // Blanks, line ends and a byte order mark around the line.
        LineCase{"LineEnd", "gamebox:4000\n", OK, "gamebox", 4000, true},
        LineCase{"WindowsLineEnd", "10.0.0.1\r\n", OK, "10.0.0.1", 3003, false},
        LineCase{"BlanksAround", " \t gamebox.local:4000 \t\r\n", OK, "gamebox.local", 4000, true},
        LineCase{"ByteOrderMark",
                 "\xEF\xBB\xBF"
                 "192.168.100.100\r\n",
                 OK, "192.168.100.100", 3003, false},
        LineCase{"ByteOrderMarkAndName",
                 "\xEF\xBB\xBF"
                 "gamebox:4000",
                 OK, "gamebox", 4000, true},
        LineCase{"ByteOrderMarkNotAtStart", "gamebox\xEF\xBB\xBF", OK, "gamebox\xEF\xBB\xBF", 3003,
                 false},
        // A line that is no name and has no port is a bare address: its first 15 characters.
        LineCase{"LongestAddress", "192.168.100.100", OK, "192.168.100.100", 3003, false},
        LineCase{"AddressCutAfterFifteen", "192.168.100.1001", OK, "192.168.100.100", 3003, false},
        LineCase{"AddressWithComment", "10.0.0.1 # lan", OK, "10.0.0.1 # lan", 3003, false},
        LineCase{"AddressWithLongComment", "192.168.1.20    the server", OK, "192.168.1.20", 3003,
                 false},
        LineCase{"BlankInName", "game box", OK, "game box", 3003, false},
        LineCase{"ByteOrderMarkAfterBlanksStays", "\r\r\xEF\xBB\xBF", OK, "\xEF\xBB\xBF", 3003,
                 false},
        LineCase{"ShortForm", "127.1", OK, "127.1", 3003, false},
        // `auto`, in any case and with the same frame; with a port it is a host's name.
        LineCase{"Auto", "auto", OK, "", 3003, false, true},
        LineCase{"AutoInCapitals", "AUTO", OK, "", 3003, false, true},
        LineCase{"AutoMixedCaseFramed", "\xEF\xBB\xBF \tAuto \r\n", OK, "", 3003, false, true},
        LineCase{"AutoWithPortIsAName", "auto:3003", OK, "auto", 3003, true, false},
        LineCase{"AutoLongerIsAName", "autobox", OK, "autobox", 3003, true, false},
        LineCase{"AutoWithBlankIsABareAddress", "au to", OK, "au to", 3003, false, false}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return param.param.name; });

TEST(ShownServerLine, WithoutItsFrameAndWithControlCharactersMarked) {
    EXPECT_EQ(ShownServerLine("\xEF\xBB\xBF  gamebox:99999 \r\n"), "gamebox:99999");
    // The literal is split because a hex escape takes in each hex digit that follows: "\x01box"
    // would read the b as part of the number.
    EXPECT_EQ(ShownServerLine("game\x01"
                              "box\x7F"),
              "game?box?");
}

TEST(ServerLineProblem, SaysWhyForEveryRefusal) {
    EXPECT_STREQ(ServerLineProblem(ServerLineStatus::OK), "");
    // The refusals are listed by hand, so a new status needs its entry here to be checked.
    for (const ServerLineStatus status : {ServerLineStatus::EMPTY, ServerLineStatus::BAD_PORT,
                                          ServerLineStatus::BAD_HOST, ServerLineStatus::TOO_LONG}) {
        EXPECT_STRNE(ServerLineProblem(status), "");
    }
}

} // namespace
