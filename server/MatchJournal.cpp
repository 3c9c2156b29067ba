/*
 * Turns the relay's calls into one journal per match. MatchBegun starts it, and Relayed queues the
 * changed records and, at the first loss, the end; later calls then add no records until the next
 * MatchBegun. Failures of the writer are picked up at the next of these calls or at destruction,
 * so they are told on the caller's thread.
 */
#include "server/MatchJournal.h"

#include "shared/Protocol.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <utility>

std::string JournalFailureText(const std::filesystem::path& folder, const std::string& reason) {
    return "No match journal in " + folder.string() + ": " + reason + ".\n";
}

MatchJournal::MatchJournal(std::filesystem::path journalFolder, std::uint16_t listenPort,
                           std::function<void(std::string_view)> sayOnConsole)
    : folder(std::move(journalFolder)), port(listenPort), say(std::move(sayOnConsole)) {}

MatchJournal::~MatchJournal() {
    // Flushed first, so that a failure in the last queued writes is there to be told.
    writer.Flush();
    TellFailure();
}

void MatchJournal::MatchBegun(Clock::TimePoint at) {
    TellFailure();
    // The wall clock gives only the start time and the file name; record times count from `begun`
    // on the caller's clock.
    const auto now = std::chrono::system_clock::now();
    JournalFacts facts;
    facts.source = JournalSource::SERVER;
    facts.speed = SERVER_SPEED;
    facts.startUnixSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    writer.Begin(folder, JournalFileStem(facts.startUnixSeconds, port), facts);
    journaling = true;
    begun = at;
    // A first record equal to this base is not written.
    journaled = MatchInfo{{JournalBaseRecord(), JournalBaseRecord()}};
}

void MatchJournal::Relayed(Clock::TimePoint at, const MatchInfo& sent, bool leaveDecided) {
    TellFailure();
    if (!journaling) {
        return;
    }
    const auto time = std::chrono::duration_cast<std::chrono::milliseconds>(at - begun);
    for (int player = 0; player < 2; ++player) {
        const ZoneInfo& record = sent.records[player];
        ZoneInfo& last = journaled.records[player];
        if (std::memcmp(&record, &last, sizeof(ZoneInfo)) != 0) {
            writer.Record(time, player, record);
            last = record;
        }
    }
    // The relay decides a match on a loss, the player 1 rule first (shared/ResultRules.h).
    const bool lost1 = sent.records[0].result == ZONE_LOST;
    if (!lost1 && sent.records[1].result != ZONE_LOST) {
        return;
    }
    JournalEnd end;
    end.time = time;
    // If both records say lost, record 0 counts as the loser and record 1 wins.
    end.winner = lost1 ? JournalWinner::RECORD_1 : JournalWinner::RECORD_0;
    end.cause = leaveDecided ? JournalEndCause::LEAVE : JournalEndCause::TOP_OUT;
    writer.End(end);
    journaling = false;
}

void MatchJournal::TellFailure() {
    const std::optional<std::string> failure = writer.TakeFailure();
    if (failure && !told) {
        told = true;
        say(JournalFailureText(folder, *failure));
    }
}
