#include "bot/BotJournal.h"

#include "shared/Protocol.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <utility>

namespace {

std::chrono::milliseconds Since(Clock::TimePoint from, Clock::TimePoint to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from);
}

// The journal's name tag: the bot has no port of its own, so the steady clock's low digits tell
// apart the journals of bots started in the same second.
std::uint32_t NameTag(Clock::TimePoint at) {
    const auto ticks = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch());
    return static_cast<std::uint32_t>(ticks.count() % 1000000);
}

} // namespace

BotJournal::BotJournal(std::filesystem::path journalFolder,
                       std::function<void(std::string_view)> complainOnce)
    : folder(std::move(journalFolder)), complain(std::move(complainOnce)) {}

BotJournal::~BotJournal() {
    writer.Flush();
    TellFailure();
}

void BotJournal::Begin(Clock::TimePoint at) {
    JournalFacts facts;
    facts.source = JournalSource::BOT;
    facts.speed = SERVER_SPEED;
    facts.startUnixSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    writer.Begin(folder, JournalFileStem(facts.startUnixSeconds, NameTag(at)), facts);
    open = true;
    begun = at;
    journaled = MatchInfo{{JournalBaseRecord(), JournalBaseRecord()}};
}

void BotJournal::AfterCycle(Clock::TimePoint at, const NetworkLink& link) {
    TellFailure();
    if (!open) {
        return;
    }
    const std::chrono::milliseconds time = Since(begun, at);
    const ZoneInfo& sent = link.outgoingRecord;
    if (sent.changed == 1 && std::memcmp(&sent, &journaled.records[0], sizeof(ZoneInfo)) != 0) {
        writer.Record(time, 0, sent);
        journaled.records[0] = sent;
    }
    if (link.recordsApplied != appliedSeen) {
        appliedSeen = link.recordsApplied;
        if (std::memcmp(&link.lastApplied, &journaled.records[1], sizeof(ZoneInfo)) != 0) {
            writer.Record(time, 1, link.lastApplied);
            journaled.records[1] = link.lastApplied;
        }
    }
    if (sent.changed == 1 && sent.result != ZONE_PLAYING) {
        End(at, sent.result);
    }
}

void BotJournal::Finish(Clock::TimePoint at, std::int32_t ownResult) {
    if (open) {
        End(at, ownResult);
    }
    writer.Flush();
    TellFailure();
}

void BotJournal::End(Clock::TimePoint at, std::int32_t ownResult) {
    JournalEnd end;
    end.time = Since(begun, at);
    if (ownResult == ZONE_WON) {
        end.winner = JournalWinner::RECORD_0;
    } else if (ownResult == ZONE_LOST) {
        end.winner = JournalWinner::RECORD_1;
    } else {
        end.winner = JournalWinner::NONE;
        end.cause = JournalEndCause::LEAVE;
    }
    writer.End(end);
    open = false;
}

void BotJournal::TellFailure() {
    const std::optional<std::string> failure = writer.TakeFailure();
    if (failure && !told) {
        told = true;
        complain("bot: no match journal in " + folder.string() + ": " + *failure + "\n");
    }
}
