#pragma once
// The server's match journals (server --journal DIR): each match the relay hosts goes to a file
// of its own in one folder, from its start ("Game Start!") to its decision, with the leave that
// decided it if a leave did. The journal's format is in docs/journal.md.
//
// Every record the relay sends is journaled once, when it differs from that player's record
// journaled before (the relay sends each player's latest record again and again; a repeat adds
// nothing). The file is written by a thread of its own (shared/journal/JournalWriter.h): the
// relay's calls only copy. A journal that cannot be written is told once on the console, and the
// relay goes on as without one.

#include "server/MatchRelay.h"
#include "server/RelayRecorder.h"
#include "shared/journal/JournalWriter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// The console line for a journal that cannot be written: the folder and the reason.
std::string JournalFailureText(const std::filesystem::path& folder, const std::string& reason);

class MatchJournal final : public RelayRecorder {
  public:
    // Journals go to `folder`, their names tagged with `port` (two servers on one machine listen
    // on two ports, so their journals of one second differ). `say` writes one console message; it
    // is called on the relay's thread, from MatchBegun and Relayed.
    MatchJournal(std::filesystem::path folder, std::uint16_t port,
                 std::function<void(std::string_view)> say);
    // Writes what is still queued, and tells a failure of it not told yet.
    ~MatchJournal() override;
    MatchJournal(const MatchJournal&) = delete;
    MatchJournal& operator=(const MatchJournal&) = delete;

    void MatchBegun(Clock::TimePoint at) override;
    void Relayed(Clock::TimePoint at, const MatchInfo& sent, bool leaveDecided) override;

    // Blocks until everything journaled so far is in the file (the tests, and a server's end).
    void Flush() { writer.Flush(); }

  private:
    void TellFailure();

    std::filesystem::path folder;
    std::uint16_t port;
    std::function<void(std::string_view)> say;
    bool told = false;       // a failure has been told: the console hears no more of them
    bool journaling = false; // between the start of a match and its decision
    Clock::TimePoint begun{};
    MatchInfo journaled{}; // each player's record as last journaled
    JournalWriter writer;  // last: its thread ends before the rest goes
};
