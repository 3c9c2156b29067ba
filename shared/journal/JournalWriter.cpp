/*
 * Writes match journals to disk through a bounded queue and one worker thread. Begin, Record and
 * End each pack their arguments into an Item, and Post queues it under the lock. Run takes the
 * whole queue at once and, without the lock, passes each item to Write, which encodes it and hands
 * the bytes to Emit. The file, fileOk, the encoder and the byte buffer belong to the worker alone,
 * while the queue, counters, failure and current path are shared and need the lock. A Begin must
 * come first: until one has opened a file, Emit discards what is encoded.
 */
#include "shared/journal/JournalWriter.h"

#include <array>
#include <cstdio>
#include <system_error>
#include <utility>

namespace {
// Names tried after the first one, stem-2 up to this, before the writer gives up on a folder.
constexpr int MOST_NAME_TRIES = 1000;
} // namespace

std::string JournalFileStem(std::int64_t startUnixSeconds, std::uint32_t tag) {
    using namespace std::chrono;
    // A negative start counts as 0. For 90061 with tag 7, the day is 1970-01-02 and 3661 seconds
    // remain, giving "match-19700102-010101-7".
    const sys_seconds start{seconds(startUnixSeconds < 0 ? 0 : startUnixSeconds)};
    const sys_days day = floor<days>(start);
    const year_month_day date(day);
    const hh_mm_ss<seconds> time(start - day);
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "match-%04d%02u%02u-%02d%02d%02d-%u",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<unsigned>(tag));
    return text.data();
}

JournalWriter::JournalWriter(std::size_t limit) : queueLimit(limit), thread([this] { Run(); }) {}

JournalWriter::~JournalWriter() {
    {
        // Set under the lock, so the worker cannot miss it between testing its wait condition and
        // going to sleep.
        const std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    wake.notify_one();
    thread.join();
}

void JournalWriter::Begin(const std::filesystem::path& folder, const std::string& stem,
                          const JournalFacts& facts) {
    Item item;
    item.kind = ItemKind::BEGIN;
    item.folder = folder;
    item.stem = stem;
    item.facts = facts;
    Post(std::move(item));
}

void JournalWriter::Record(std::chrono::milliseconds time, int player, const ZoneInfo& record) {
    // The kind is left alone because an Item is a RECORD by default.
    Item item;
    item.time = time;
    item.player = player;
    item.record = record;
    Post(std::move(item));
}

void JournalWriter::End(const JournalEnd& end) {
    Item item;
    item.kind = ItemKind::END;
    item.end = end;
    Post(std::move(item));
}

void JournalWriter::Post(Item item) {
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (item.kind == ItemKind::BEGIN) {
            dropping = false;
        } else if (dropping) {
            // An END is dropped too, so the cut journal stays open without an end frame until the
            // next BEGIN or the destructor closes it.
            return;
        }
        // A BEGIN always finds room, so that the next match has its journal.
        if (queue.size() >= queueLimit && item.kind != ItemKind::BEGIN) {
            // The frames after a missing one could not be decoded: the rest of the match goes.
            dropping = true;
            failure = "the disk fell behind the match; the rest of the match is not in its "
                      "journal";
            return;
        }
        queue.push_back(std::move(item));
        // Counts accepted items only; counting dropped ones would leave Flush waiting for writes
        // that never come.
        ++posted;
    }
    wake.notify_one();
}

std::optional<std::string> JournalWriter::TakeFailure() {
    const std::lock_guard<std::mutex> hold(lock);
    return std::exchange(failure, std::nullopt);
}

void JournalWriter::Flush() {
    std::unique_lock<std::mutex> hold(lock);
    // Items posted after this point do not prolong the wait. The count grows by whole batches, so
    // it can jump past the target, from 3 to 7 for a target of 5, hence >= below.
    const std::uint64_t target = posted;
    idle.wait(hold, [this, target] { return written >= target; });
}

std::filesystem::path JournalWriter::CurrentPath() {
    const std::lock_guard<std::mutex> hold(lock);
    return currentPath;
}

void JournalWriter::Run() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        wake.wait(hold, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) {
            break; // stopping, with everything written
        }
        std::deque<Item> batch;
        // Empties the queue in one step, so the limit applies to items waiting behind this batch,
        // not to the batch itself.
        batch.swap(queue);
        // Besides letting callers post during disk work, this is required: OpenFile, Fail and
        // CurrentPath take the same non-recursive mutex.
        hold.unlock();
        for (const Item& item : batch) {
            Write(item);
        }
        if (fileOk) {
            file.flush();
            fileOk = file.good();
            if (!fileOk) {
                Fail("writing to " + CurrentPath().string() + " failed");
            }
        }
        hold.lock();
        // Added only after the flush, which is what Flush relies on. Items whose write failed
        // count as well, so a bad disk cannot block it forever.
        written += batch.size();
        idle.notify_all();
    }
    if (file.is_open()) {
        file.close();
    }
}

void JournalWriter::Write(const Item& item) {
    bytes.clear();
    switch (item.kind) {
    case ItemKind::BEGIN:
        OpenFile(item);
        return;
    case ItemKind::RECORD:
        encoder.Record(item.time, item.player, item.record, bytes);
        Emit();
        return;
    case ItemKind::END:
        encoder.End(item.end, bytes);
        Emit();
        if (file.is_open()) {
            file.close();
        }
        // Makes Emit ignore records that arrive before the next BEGIN, and keeps Run from flushing
        // a closed file and reporting a failure.
        fileOk = false;
        return;
    }
}

void JournalWriter::OpenFile(const Item& item) {
    if (file.is_open()) {
        file.close();
    }
    fileOk = false;
    // A new file is decoded from base records and time 0, so the encoder must start there too;
    // state from the last match would make the first frames decode wrongly.
    encoder = JournalEncoder{};
    {
        const std::lock_guard<std::mutex> hold(lock);
        currentPath.clear();
    }
    std::error_code error;
    std::filesystem::create_directories(item.folder, error);
    // Tests the result rather than the return value above, which is false also when the folder
    // already existed.
    if (!std::filesystem::is_directory(item.folder, error)) {
        Fail("it is not a folder, and none can be made there");
        return;
    }
    std::filesystem::path path;
    for (int attempt = 1; attempt <= MOST_NAME_TRIES && path.empty(); ++attempt) {
        const std::string name = item.stem + (attempt == 1 ? "" : "-" + std::to_string(attempt)) +
                                 JOURNAL_FILE_EXTENSION;
        if (!std::filesystem::exists(item.folder / name, error)) {
            path = item.folder / name;
        }
    }
    if (!path.empty()) {
        file.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
    }
    if (path.empty() || !file.is_open()) {
        Fail("no file can be made in it");
        return;
    }
    // Must precede the Emit below, which would otherwise discard the header.
    fileOk = true;
    {
        const std::lock_guard<std::mutex> hold(lock);
        currentPath = path;
    }
    encoder.Header(item.facts, bytes);
    Emit();
}

void JournalWriter::Emit() {
    // The buffer is empty when the encoder refused the item, as it does for a player other than 0
    // or 1.
    if (!fileOk || bytes.empty()) {
        return;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file.good()) {
        // Later frames are coded against earlier ones, so nothing more is written after a failed
        // write.
        fileOk = false;
        Fail("writing to " + CurrentPath().string() + " failed");
    }
}

// Call without holding the lock. A newer reason replaces one not yet taken.
void JournalWriter::Fail(const std::string& why) {
    const std::lock_guard<std::mutex> hold(lock);
    failure = why;
}
