#pragma once
// One match of the bot from connection to outcome: it joins the server as a client does (the
// speed byte, then the start word awaited at most 60 s), plays its own zone and, every cycle of
// about 15 ms, sends its record when it changed and takes in at most one record from the server.
//
// It ends once the match is decided, after lingering a second so that its last records reach
// the server, or when the connection ends; either way it says who won in one line.

#include "bot/BotOptions.h"
#include "shared/Clock.h"

#include <functional>
#include <string_view>

// Said once (through `say`) when the server has connected the bot but sent no speed byte within a
// second: it has not taken the bot on as a player yet (it hosts another match, or has two).
constexpr std::string_view SERVER_BUSY_TEXT =
    "bot: connected; the server is busy with another match; waiting to play in its next one\n";

// The outcome lines, one of which the match prints (through `say`) as it ends.
constexpr std::string_view BOT_WON_TEXT = "Winner: bot\n";
constexpr std::string_view OPPONENT_WON_TEXT = "Winner: opponent\n";
constexpr std::string_view NO_WINNER_TEXT = "Winner: none (the server closed the connection)\n";

// How a match of the bot ended, for a bot that plays again.
enum class BotMatchEnd {
    DECIDED,          // a winner was known before the bot left
    CONNECTION_ENDED, // the server closed the connection first, or before the match began
    NOT_CONNECTED,    // no address, or the server could not be reached
    WAIT_FAILED,      // a wait on the connection failed
};

// Plays one match on `clock` (RealClock in the program), which paces the cycles, the moves, the
// gravity and the linger; the exit status: 0 once the match is decided or the connection has ended,
// 1 when no connection was made (no address, or the server cannot be reached) or a wait failed.
// `say` gets the outcome line (and the line of a long wait for the speed byte), `complain` the
// reason for a status 1. `end`, when given, gets how the match ended.
int RunBotMatch(const BotOptions& options, Clock& clock,
                const std::function<void(std::string_view)>& say,
                const std::function<void(std::string_view)>& complain, BotMatchEnd* end = nullptr);

// The bot of --again: plays a match, and after each decided one joins the server's next match,
// until the server takes no more players (the connection is refused) or a match ends undecided.
// Each match says its outcome line as RunBotMatch does. The exit status: 0 when at least one
// match was decided and the server then took no more players, or a match ended with the server's
// close; otherwise RunBotMatch's status for the match that ended the run.
int RunBotMatches(const BotOptions& options, Clock& clock,
                  const std::function<void(std::string_view)>& say,
                  const std::function<void(std::string_view)>& complain);
