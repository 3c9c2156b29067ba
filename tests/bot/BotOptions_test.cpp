/*
 * Checks how the bot's command line becomes BotOptions: the defaults, accepted values, and
 * refusals that must come with a reason. The tests go through Parse, which builds an argument
 * array like the one main receives. Bad inputs are a table run through one parameterised test,
 * while the journal folder has its own test that also pins the exact error texts.
 */
#include "bot/BotOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

bool Parse(const std::vector<const char*>& args, BotOptions& options, std::string& error) {
    // Slot 0 is the program name, so at most 15 arguments fit; unused slots are null.
    const char* argv[16] = {"bot"};
    std::copy(args.begin(), args.end(), argv + 1);
    return ParseBotOptions(static_cast<int>(args.size() + 1), argv, options, error);
}

TEST(BotOptions, DefaultsWithoutArguments) {
    BotOptions options;
    std::string error;
    ASSERT_TRUE(Parse({}, options, error));
    EXPECT_FALSE(options.server.has_value());
    EXPECT_EQ(options.level, 5);
    EXPECT_DOUBLE_EQ(options.movesPerSecond, 6.0);
    EXPECT_FALSE(options.seed.has_value());
    EXPECT_FALSE(options.again);
}

TEST(BotOptions, TakesEveryOption) {
    BotOptions options;
    std::string error;
    // The flag --again stands before another option, so a parser that took the next word as its
    // value would lose the pace of 2.5.
    ASSERT_TRUE(Parse({"--server", "10.0.0.7", "--level", "10", "--again", "--moves-per-second",
                       "2.5", "--seed", "42"},
                      options, error))
        << error;
    EXPECT_EQ(options.server, "10.0.0.7");
    EXPECT_EQ(options.level, 10);
    EXPECT_DOUBLE_EQ(options.movesPerSecond, 2.5);
    EXPECT_EQ(options.seed, 42u);
    EXPECT_TRUE(options.again);
}

TEST(BotOptions, TakesTheServerAsConfigTxtWritesIt) {
    BotOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--server", "gamebox.local:4000"}, options, error)) << error;
    // The port stays part of the string; parsing the options does not split it off.
    EXPECT_EQ(options.server, "gamebox.local:4000");
}

struct BadCase {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    std::vector<const char*> args;
};

class BotOptionsRefuse : public ::testing::TestWithParam<BadCase> {};

TEST_P(BotOptionsRefuse, WithAReason) {
    BotOptions options;
    std::string error;
    EXPECT_FALSE(Parse(GetParam().args, options, error));
    // The string started empty, so any text in it was put there by the refusal.
    EXPECT_FALSE(error.empty());
}

// Level 11 is one above the 10 accepted earlier, and "6x" begins with a valid number, so reading
// only the leading digits would wrongly accept it.
INSTANTIATE_TEST_SUITE_P(Bad, BotOptionsRefuse,
                         ::testing::Values(BadCase{"UnknownOption", {"--fast"}},
                                           BadCase{"MissingValue", {"--level"}},
                                           BadCase{"LevelZero", {"--level", "0"}},
                                           BadCase{"LevelEleven", {"--level", "11"}},
                                           BadCase{"LevelNotANumber", {"--level", "high"}},
                                           BadCase{"PaceTooSlow", {"--moves-per-second", "0.1"}},
                                           BadCase{"PaceTooFast", {"--moves-per-second", "61"}},
                                           BadCase{"PaceWithJunk", {"--moves-per-second", "6x"}},
                                           BadCase{"EmptyServer", {"--server", ""}},
                                           BadCase{"NegativeSeed", {"--seed", "-1"}}),
                         [](const ::testing::TestParamInfo<BadCase>& testCase) {
                             // Names each case in the test output, as in
                             // Bad/BotOptionsRefuse.WithAReason/LevelZero, instead of by its
                             // index.
                             return testCase.param.name;
                         });

} // namespace

TEST(BotOptions, TakesAJournalFolderAndRefusesAnEmptyOne) {
    BotOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--journal", "practice/matches"}, options, error)) << error;
    EXPECT_EQ(options.journalFolder, "practice/matches");
    // A fresh object is needed, since the first one already holds a folder.
    BotOptions none;
    ASSERT_TRUE(Parse({}, none, error));
    EXPECT_FALSE(none.journalFolder.has_value());
    EXPECT_FALSE(Parse({"--journal", ""}, options, error));
    EXPECT_EQ(error, "bad value for --journal: ");
    EXPECT_FALSE(Parse({"--journal"}, options, error));
    // The same string still held the previous refusal, so equality also shows that the parser
    // replaces the old text instead of appending to it.
    EXPECT_EQ(error, "--journal needs a value");
}
