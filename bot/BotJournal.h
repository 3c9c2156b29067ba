#pragma once
// The journal of one match of the bot (bot --journal DIR), in the format of the server's journals
// (docs/journal.md): record 0 is the bot's own record as it sent it, record 1 its opponent's as it
// took it in from the server, each journaled when it differs from the one before; the end frame
// comes with the first own record that carries the decision, or when the match ends before.
// Written by a thread of its own (shared/journal/JournalWriter.h).

#include "client/net/NetworkCycle.h"
#include "shared/Clock.h"
#include "shared/journal/JournalWriter.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class BotJournal {
  public:
    // `complain` is told, once, when the journal cannot be written.
    BotJournal(std::filesystem::path folder, std::function<void(std::string_view)> complain);
    // Ends a journal still open as undecided, and waits until the file is written.
    ~BotJournal();
    BotJournal(const BotJournal&) = delete;
    BotJournal& operator=(const BotJournal&) = delete;

    // The match has begun (the start word has come, or its wait has run out).
    void Begin(Clock::TimePoint at);
    // After a cycle of the record exchange: what it sent (the own record, when it was marked
    // changed) and took in. Ends the journal once an own record with a decided result has gone.
    void AfterCycle(Clock::TimePoint at, const NetworkLink& link);
    // The match has ended (the bot leaves, or its connection has): an end frame with the bot's
    // own result, when the journal has none yet.
    void Finish(Clock::TimePoint at, std::int32_t ownResult);

  private:
    void End(Clock::TimePoint at, std::int32_t ownResult);
    void TellFailure();

    std::filesystem::path folder;
    std::function<void(std::string_view)> complain;
    bool told = false;
    bool open = false;
    Clock::TimePoint begun{};
    MatchInfo journaled{};
    std::uint32_t appliedSeen = 0;
    JournalWriter writer; // last: its thread ends first
};
