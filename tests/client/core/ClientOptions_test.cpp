// The client's command line: a table of argument lists and what each gives.
#include "client/core/ClientOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how the client's arguments are parsed, when the usage text is asked for, and which
// arguments a following run gets. ParseClientOptions fills a ClientOptions and an error text, and
// NextRunArguments builds the next argument list from those parsed options. AsksForClientUsage
// looks at the raw arguments instead, since the parser refuses --help as unknown.
struct OptionsCase {
    const char* what;
    std::vector<const char*> arguments; // after the program's name
    bool accepted;
    ClientPace pace;
    const char* error;
};

// The pace is expected for refused lists too: options read before the bad one stay in effect, so
// "--pace 15 --help" fails but leaves FIXED_15.
const OptionsCase OPTIONS_CASES[] = {
    {"none", {}, true, ClientPace::EVENTS, ""},
    {"the fixed pace", {"--pace", "15"}, true, ClientPace::FIXED_15, ""},
    {"the pace twice", {"--pace", "15", "--pace", "15"}, true, ClientPace::FIXED_15, ""},
    {"another pace", {"--pace", "16"}, false, ClientPace::EVENTS, "bad value for --pace: 16"},
    {"a pace with more",
     {"--pace", "15ms"},
     false,
     ClientPace::EVENTS,
     "bad value for --pace: 15ms"},
    {"an empty pace", {"--pace", ""}, false, ClientPace::EVENTS, "bad value for --pace: "},
    {"no value", {"--pace"}, false, ClientPace::EVENTS, "--pace needs a value"},
    {"an unknown option", {"--fast"}, false, ClientPace::EVENTS, "unknown option --fast"},
    {"a bare word", {"15"}, false, ClientPace::EVENTS, "unknown option 15"},
    {"help among others",
     {"--pace", "15", "--help"},
     false,
     ClientPace::FIXED_15,
     "unknown option --help"},
};

TEST(ClientOptions, ReadsTheArgumentsAfterTheProgramName) {
    for (const OptionsCase& c : OPTIONS_CASES) {
        // Unlike the argv of main, this list has no null after its last entry, so the parser has
        // to go by the count, notably where "--pace" comes last.
        std::vector<const char*> argv = {"client"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        ClientOptions options;
        std::string error;
        const bool accepted =
            ParseClientOptions(static_cast<int>(argv.size()), argv.data(), options, error);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        EXPECT_EQ(options.pace, c.pace) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        if (accepted) {
            EXPECT_EQ(options.arguments,
                      std::vector<std::string>(c.arguments.begin(), c.arguments.end()))
                << c.what << ": kept for the next run";
        }
    }
}

TEST(ClientOptions, OnlyHelpOrHAloneAskForTheUsage) {
    struct Case {
        std::vector<const char*> argv;
        bool usage;
    };
    // One argument more is enough to turn the request off, as "--help x" shows; that list then
    // counts as ordinary options.
    const Case cases[] = {
        {{"client", "--help"}, true},
        {{"client", "-h"}, true},
        {{"client"}, false},
        {{"client", "--pace", "15"}, false},
        {{"client", "--help", "x"}, false},
        {{"client", "help"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AsksForClientUsage(static_cast<int>(c.argv.size()), c.argv.data()), c.usage)
            << c.argv.back();
    }
}

TEST(ClientOptions, TheNextRunHasTheSameOptionsAndIsARematch) {
    struct Case {
        std::vector<const char*> argv;
        std::vector<std::string> next;
    };
    // The mark is moved to the end and not added twice: "--rematch --pace 15" becomes "--pace 15
    // --rematch", so the list does not grow from one rematch to the next.
    const Case cases[] = {
        {{"client"}, {"--rematch"}},
        {{"client", "--pace", "15"}, {"--pace", "15", "--rematch"}},
        {{"client", "--rematch"}, {"--rematch"}},
        {{"client", "--rematch", "--pace", "15"}, {"--pace", "15", "--rematch"}},
    };
    for (const Case& c : cases) {
        ClientOptions options;
        std::string error;
        ASSERT_TRUE(
            ParseClientOptions(static_cast<int>(c.argv.size()), c.argv.data(), options, error))
            << error;
        // Looks at the first argument only, so a new case must put --rematch there or leave it
        // out. The size test guards the list that holds just the program name.
        EXPECT_EQ(options.rematch, c.argv.size() > 1 && std::string(c.argv[1]) == "--rematch");
        EXPECT_EQ(NextRunArguments(options), c.next) << c.argv.back();
    }
}

} // namespace
