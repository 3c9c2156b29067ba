#include "bot/BotMatch.h"

#include "bot/BotEngine.h"
#include "bot/BotJournal.h"
#include "bot/BotPlayer.h"
#include "bot/Strength.h"
#include "client/match/MatchRecords.h"
#include "client/net/NetworkCycle.h"
#include "client/net/ServerAddress.h"
#include "client/net/ServerDial.h"
#include "client/net/ServerOpening.h"
#include "platform/Socket.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace {

// The bot says once, after the first second, that it waits for the speed byte.
constexpr std::chrono::milliseconds OPENING_SLICE{1000};
// Once the match is decided the bot goes on exchanging records this long before it leaves, so that
// the server has its deciding record and the opponent the server's answer.
constexpr std::chrono::seconds LINGER_TIME{1};

enum class Opening { STARTED, CLOSED, FAILED };

bool Connect(const BotOptions& options, Clock& clock, Socket& socket, std::string& problem) {
    std::string line;
    if (options.server) {
        line = *options.server;
    } else if (!ReadServerLine(CONFIG_FILE_NAME, line)) {
        problem = "bot: no --server given and no Config.txt in the current directory\n";
        return false;
    }
    socket = OpenServerSocket();
    const DialOutcome outcome = DialServer(socket, line, clock);
    const std::string named = "'" + ShownServerLine(line) + "' (" +
                              (options.server ? "--server" : CONFIG_FILE_NAME) + ")";
    if (outcome.status == DialStatus::UNUSABLE_LINE) {
        problem = "bot: cannot use the server " + named + ": " + outcome.problem + "\n";
        return false;
    }
    if (outcome.status == DialStatus::NOT_FOUND) {
        problem = "bot: cannot use the server " + named + ": " + outcome.problem + "\n";
        return false;
    }
    if (outcome.status != DialStatus::CONNECTED) {
        problem = "bot: cannot connect to a server at " + named + "\n";
        return false;
    }
    return true;
}

// The opening as the client takes it, the speed byte without a time limit, then the start word for
// at most 60 s; a start word that has not come by then is left pending for the record exchange. A
// speed byte that has not come within the first slice is told once through `say`: the server has
// not taken the bot on yet.
Opening TakeOpeningOfMatch(Socket socket, Match& match, Clock& clock, bool& startWordPending,
                           const std::function<void(std::string_view)>& say) {
    bool told = false;
    const OpeningWaits waits{OPENING_SLICE, [&told, &say](OpeningStep step) {
                                 if (step == OpeningStep::SPEED_BYTE && !told) {
                                     say(SERVER_BUSY_TEXT);
                                     told = true;
                                 }
                                 return true;
                             }};
    const OpeningOutcome outcome = TakeOpening(socket, match, clock, START_WORD_WAIT, waits);
    startWordPending = outcome == OpeningOutcome::START_WORD_PENDING;
    switch (outcome) {
    case OpeningOutcome::STARTED:
    case OpeningOutcome::START_WORD_PENDING:
        return Opening::STARTED;
    case OpeningOutcome::SPEED_BYTE_MISSING:
    case OpeningOutcome::START_WORD_FAILED:
        return Opening::CLOSED;
    case OpeningOutcome::SPEED_WAIT_FAILED:
    case OpeningOutcome::START_WAIT_FAILED:
    case OpeningOutcome::STOPPED: // never: the bot's waits go on
        break;
    }
    return Opening::FAILED;
}

// The client's network cycle, on the bot's one thread and so without a lock. False once the
// connection has ended: a send or receive failed, or the server closed it.
bool ExchangeRecords(NetworkLink& link) {
    return RunNetworkCycle(link) == NetworkCycleResult::GOING_ON && !link.serverClosed;
}

std::string_view OutcomeText(const Match& match) {
    const std::int32_t result = LoadOwnResult(match.sharedMatch);
    if (result == ZONE_WON) {
        return BOT_WON_TEXT;
    }
    return result == ZONE_LOST ? OPPONENT_WON_TEXT : NO_WINNER_TEXT;
}

// The slips need no secret randomness, only a different sequence each run: the clock's ticks do.
// std::random_device is avoided because the packaged programs link the C++ runtime statically, and
// its device then asks for a newer C library than the oldest one the package supports.
std::uint32_t RunSeed(Clock& clock) {
    const auto ticks = clock.Now().time_since_epoch().count();
    return static_cast<std::uint32_t>(ticks) ^ static_cast<std::uint32_t>(ticks >> 32);
}

// `journal`, when not null, is told of the start and of every cycle's records.
void Play(const BotOptions& options, Clock& clock, Socket socket, Match& match,
          bool startWordPending, BotJournal* journal) {
    BotPlayer player(SlipChance(options.level), options.seed ? *options.seed : RunSeed(clock));
    BotEngine engine(match, player, options.movesPerSecond, clock);
    NetworkLink link = MakeNetworkLink(socket, match, startWordPending);
    link.lock = nullptr;
    engine.Start();
    if (journal != nullptr) {
        journal->Begin(clock.Now());
    }
    std::optional<Clock::TimePoint> decidedAt;
    while (ExchangeRecords(link)) {
        if (journal != nullptr) {
            journal->AfterCycle(clock.Now(), link);
        }
        clock.Sleep(std::chrono::milliseconds(BOT_CYCLE_MS));
        engine.RunCycle();
        const Clock::TimePoint now = clock.Now();
        if (!decidedAt && LoadOwnResult(match.sharedMatch) != ZONE_PLAYING) {
            decidedAt = now;
        }
        if (decidedAt && now - *decidedAt >= LINGER_TIME) {
            return;
        }
    }
}

} // namespace

int RunBotMatch(const BotOptions& options, Clock& clock,
                const std::function<void(std::string_view)>& say,
                const std::function<void(std::string_view)>& complain, BotMatchEnd* end) {
    BotMatchEnd ignored = BotMatchEnd::DECIDED;
    end = end != nullptr ? end : &ignored;
    // A failed start of the socket layer shows up as a failed connection.
    NetStartup();
    Socket socket;
    std::string problem;
    if (!Connect(options, clock, socket, problem)) {
        complain(problem);
        NetClose(socket);
        NetCleanup();
        *end = BotMatchEnd::NOT_CONNECTED;
        return 1;
    }
    // Each match of the bot is a match of its own, as each run of the client is.
    Match match;
    InitZones(match.zones, match.pieceDraw);
    bool startWordPending = false;
    const Opening opening = TakeOpeningOfMatch(socket, match, clock, startWordPending, say);
    if (opening == Opening::STARTED) {
        std::unique_ptr<BotJournal> journal;
        if (options.journalFolder) {
            journal = std::make_unique<BotJournal>(*options.journalFolder, complain);
        }
        Play(options, clock, socket, match, startWordPending, journal.get());
        if (journal) {
            journal->Finish(clock.Now(), LoadOwnResult(match.sharedMatch));
        }
    }
    NetClose(socket);
    NetCleanup();
    if (opening == Opening::FAILED) {
        complain("bot: waiting for the server failed\n");
        *end = BotMatchEnd::WAIT_FAILED;
        return 1;
    }
    const std::string_view outcome =
        opening == Opening::STARTED ? OutcomeText(match) : NO_WINNER_TEXT;
    *end = outcome == NO_WINNER_TEXT ? BotMatchEnd::CONNECTION_ENDED : BotMatchEnd::DECIDED;
    say(outcome);
    return 0;
}

int RunBotMatches(const BotOptions& options, Clock& clock,
                  const std::function<void(std::string_view)>& say,
                  const std::function<void(std::string_view)>& complain) {
    // A refused connection after a decided match is the server's way of saying it hosts no more:
    // that is the normal end of the run, told in a quieter line than a connection failure.
    bool decidedOnce = false;
    const auto complainUnlessDone = [&](std::string_view text) {
        if (!decidedOnce) {
            complain(text);
        }
    };
    for (;;) {
        BotMatchEnd end = BotMatchEnd::DECIDED;
        const int status = RunBotMatch(options, clock, say, complainUnlessDone, &end);
        if (end == BotMatchEnd::DECIDED) {
            decidedOnce = true;
            continue;
        }
        if (end == BotMatchEnd::NOT_CONNECTED && decidedOnce) {
            complain("bot: the server takes no more players\n");
            return 0;
        }
        return status;
    }
}
