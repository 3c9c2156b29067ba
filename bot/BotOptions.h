#pragma once
// The bot's command line.
//
//   bot [--server HOST[:PORT]] [--level 1..10] [--moves-per-second N] [--seed N] [--again]
//       [--journal DIR]
//
// --server takes what the first line of Config.txt holds (client/net/ServerAddress.h): an IPv4
// address or a host name, either with ":PORT" after it, or `auto` for a server found on the LAN.
// Without --server the server is the first line of Config.txt in the current directory, read as the
// client reads it.

#include <cstdint>
#include <optional>
#include <string>

struct BotOptions {
    std::optional<std::string> server; // address or name, with ":PORT"; none: Config.txt
    int level = 5;                     // 1 (slips often) .. 10 (hardly ever)
    double movesPerSecond = 6.0;       // a human pace; 0.5 .. 60
    std::optional<std::uint32_t> seed; // the slips' random sequence, for a repeatable bot
    bool again = false;                // join the next match after each decided one
    // Each match's journal goes to this folder (bot/BotJournal.h); none: no journals.
    std::optional<std::string> journalFolder;
};

constexpr const char* BOT_USAGE =
    "usage: bot [--server HOST[:PORT]] [--level 1..10] [--moves-per-second N] [--seed N] "
    "[--again] [--journal DIR]\n"
    "  --server HOST[:PORT]    the server's IPv4 address or host name, and its port (default "
    "3003);\n"
    "                          auto: a server found on the LAN; without it, the first line\n"
    "                          of Config.txt\n"
    "  --level 1..10           how well it plays: 1 often takes a worse place, 10 hardly ever "
    "(default 5)\n"
    "  --moves-per-second N    how fast it turns, steps and drops, 0.5 to 60 (default 6)\n"
    "  --seed N                repeat the same choices for the same pieces\n"
    "  --again                 join the next match after each decided one, until the server\n"
    "                          takes no more players\n"
    "  --journal DIR           write each match to a journal file of its own in folder DIR\n"
    "                          (made if missing), to be watched again\n";

// Reads the arguments after the program name. False on an unknown option, a missing value or a
// value out of range; `error` then says which.
bool ParseBotOptions(int argc, const char* const* argv, BotOptions& options, std::string& error);
