#pragma once
// Writes match journals (shared/journal/JournalFormat.h) to files, on a thread of its own: the
// thread that produces the records only copies them into a bounded queue, and never waits for the
// disk. One writer serves match after match, one file each.
//
// What is written is flushed to the file whenever the queue runs empty, so a file cut off by the
// end of the process or of the machine holds every whole frame written before that: a reader finds
// them all and says that the match's end is missing.

#include "shared/journal/JournalFormat.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// Items (a start, a record, an end) the queue holds at most; a match relays a few dozen records a
// second, so this is minutes of a disk that takes nothing.
constexpr std::size_t JOURNAL_QUEUE_LIMIT = 4096;
// The journals' file name ending.
constexpr const char* JOURNAL_FILE_EXTENSION = ".twj";

// A file name for a journal that began at `startUnixSeconds` (UTC): "match-YYYYMMDD-HHMMSS-TAG",
// TAG a number the caller chooses to tell apart journals of one second (a port, a count). Only
// digits, letters and '-': nothing in it comes from outside the program.
std::string JournalFileStem(std::int64_t startUnixSeconds, std::uint32_t tag);

class JournalWriter {
  public:
    explicit JournalWriter(std::size_t queueLimit = JOURNAL_QUEUE_LIMIT);
    // Writes everything still queued, closes the file and ends the thread.
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Starts a new journal with the facts' header, in `folder` (made, with its parents, when it
    // does not exist) under `stem` + JOURNAL_FILE_EXTENSION, or, when a file of that name exists,
    // stem-2, stem-3 ...: an existing file is never written over. A journal still open is closed
    // as it stands, without an end frame.
    void Begin(const std::filesystem::path& folder, const std::string& stem,
               const JournalFacts& facts);
    // One record frame of the journal begun last; `time` from the start of the match.
    void Record(std::chrono::milliseconds time, int player, const ZoneInfo& record);
    // The end frame; closes the file.
    void End(const JournalEnd& end);

    // The reason, in a few words that follow the folder's name ("DIR: reason"), that the journal
    // begun last could not be written (the folder or its file cannot be made, a write failed, or
    // the queue was full so that the rest of the match was dropped), once: a second call gives
    // nothing until another failure. A journal that failed stays as far as it was written, and
    // the writer takes the next Begin afresh.
    std::optional<std::string> TakeFailure();

    // Blocks until every item queued before the call has been written and flushed.
    void Flush();

    // The file of the journal begun last, once the writer has made it (empty before, or when it
    // could not be made).
    std::filesystem::path CurrentPath();

  private:
    enum class ItemKind { BEGIN, RECORD, END };
    struct Item {
        ItemKind kind = ItemKind::RECORD;
        std::filesystem::path folder;
        std::string stem;
        JournalFacts facts;
        std::chrono::milliseconds time{0};
        int player = 0;
        ZoneInfo record{};
        JournalEnd end;
    };

    void Post(Item item);
    void Run();
    void Write(const Item& item);
    void OpenFile(const Item& item);
    void Emit();
    void Fail(const std::string& why);

    const std::size_t queueLimit;
    std::mutex lock;
    std::condition_variable wake; // items queued, or the end asked for
    std::condition_variable idle; // items written
    std::deque<Item> queue;
    std::uint64_t posted = 0;
    std::uint64_t written = 0;
    bool stopping = false;
    bool dropping = false; // the queue overflowed: items are dropped until the next Begin
    std::optional<std::string> failure;
    std::filesystem::path currentPath;

    // The writer thread's own.
    std::ofstream file;
    bool fileOk = false;
    JournalEncoder encoder;
    std::vector<std::uint8_t> bytes;

    std::thread thread; // last: starts once everything above exists
};
