// The practice opponent: joins a match on the server as a player and plays its own well with the
// game's rules, so that one person can play a match alone. Options: see bot/BotOptions.h or
// `bot --help`.

#include "bot/BotMatch.h"
#include "bot/BotOptions.h"
#include "platform/Console.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {
void Complain(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}
} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        ConsoleWrite(BOT_USAGE);
        return 0;
    }
    BotOptions options;
    std::string error;
    if (!ParseBotOptions(argc, argv, options, error)) {
        Complain("bot: " + error + "\n" + BOT_USAGE);
        return 2;
    }
    if (options.again) {
        return RunBotMatches(options, RealClock(), ConsoleWrite, Complain);
    }
    return RunBotMatch(options, RealClock(), ConsoleWrite, Complain);
}
