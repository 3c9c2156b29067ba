#pragma once
// The match journal: one match's records with their times, from the start of the match to its
// decision, in a compact file of its own format (written down in docs/journal.md). The server
// writes one per match it relays and the bot one per match it plays; a replay reads them back.
//
// A journal is a header (magic, version, the match's facts, a checksum) followed by frames, each
// with its own length and checksum: a record frame holds one player's record, coded against that
// player's previous record, and one end frame closes a decided match. A damaged frame ends the
// reading there, so a damaged or truncated file still yields every frame before the damage.
//
// One encode/decode pair: JournalEncoder turns records into bytes, JournalDecoder bytes back into
// records. Both are pure: no file, clock or thread; the file side is in JournalWriter.h.

#include "shared/ZoneInfo.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

constexpr std::array<std::uint8_t, 8> JOURNAL_MAGIC = {'T', 'W', 'J', 'N', 'L', 0x0D, 0x0A, 0x1A};
constexpr std::uint16_t JOURNAL_VERSION = 1;
constexpr std::size_t JOURNAL_HEADER_BYTES = 28;
// A frame longer than this is no frame this format writes (a record frame with every word
// changed is under 1.2 KB); a length beyond it is damage, found before anything is sized by it.
constexpr std::size_t JOURNAL_FRAME_LIMIT_BYTES = 4096;

// Who wrote the journal, and so what its two records are.
enum class JournalSource : std::uint8_t {
    SERVER = 0, // record 0 player 1's, record 1 player 2's, as the server relayed them
    BOT = 1,    // record 0 the bot's own as it sent it, record 1 its opponent's as it took it in
};

// The match's facts, in the header.
struct JournalFacts {
    JournalSource source = JournalSource::SERVER;
    std::int8_t speed = 0;                   // the speed byte of the match
    std::int64_t startUnixSeconds = 0;       // calendar time of the start, seconds since 1970 (UTC)
    std::uint16_t version = JOURNAL_VERSION; // as read; the encoder always writes JOURNAL_VERSION
};

// Who won, as the end frame says.
enum class JournalWinner : std::uint8_t {
    RECORD_0 = 0, // the player of record 0 (player 1, or the bot)
    RECORD_1 = 1, // the player of record 1 (player 2, or the bot's opponent)
    NONE = 2,     // the match ended undecided (the bot's connection ended first)
};

// What decided the match.
enum class JournalEndCause : std::uint8_t {
    TOP_OUT = 0, // a record said its player lost, or won
    LEAVE = 1,   // a player left the undecided match (or the connection ended)
};

struct JournalEnd {
    std::chrono::milliseconds time{0};
    JournalWinner winner = JournalWinner::NONE;
    JournalEndCause cause = JournalEndCause::TOP_OUT;
};

// One record of the match as journaled: `time` from the start of the match, `player` 0 for
// record 0, 1 for record 1, and the record whole (every word, as relayed or sent).
struct JournalFrame {
    std::chrono::milliseconds time{0};
    int player = 0;
    ZoneInfo record{};
};

// What each player's record is before its first frame: every cell EMPTY_CELL, the other words 0,
// as the server holds a record before the player has sent one.
ZoneInfo JournalBaseRecord();

// CRC-32 (the polynomial of zlib and PNG, reflected, 0xEDB88320) of the bytes.
std::uint32_t JournalChecksum(std::span<const std::uint8_t> bytes);

// Turns a match into journal bytes, appended to `out` of each call. Keeps each player's previous
// record, against which the next is coded. Times must not go back (a later frame's time is coded
// as its distance from the one before; an earlier time is written as equal to it).
class JournalEncoder {
  public:
    void Header(const JournalFacts& facts, std::vector<std::uint8_t>& out);
    // `player` is 0 or 1; any other value writes nothing.
    void Record(std::chrono::milliseconds time, int player, const ZoneInfo& record,
                std::vector<std::uint8_t>& out);
    void End(const JournalEnd& end, std::vector<std::uint8_t>& out);

  private:
    std::uint32_t TimeStep(std::chrono::milliseconds time);

    std::array<ZoneInfo, 2> previous{JournalBaseRecord(), JournalBaseRecord()};
    std::int64_t lastTimeMs = 0;
};

// How a reading went. Everything but OK leaves the frames read before the problem in place.
enum class JournalStatus {
    OK,              // a whole journal: header, frames, end frame, nothing after it
    NO_END,          // the frames stop at a frame's end, with no end frame (match not decided)
    TRUNCATED,       // the file ends inside the header or a frame
    DAMAGED,         // a checksum does not match, or a frame says what no frame says
    FOREIGN,         // no journal at all: the magic is missing
    UNKNOWN_VERSION, // a journal of a version this program does not read
    UNREADABLE,      // the file cannot be opened or read, or is far too large for a journal
};

// Reads a journal held in memory, one item at a time, never past the bytes given and never sizing
// anything by a length before checking it. The bytes must outlive the decoder.
class JournalDecoder {
  public:
    explicit JournalDecoder(std::span<const std::uint8_t> bytes);

    // Reads the header. False when it is missing, foreign, of another version or damaged; Status
    // and Reason then say which.
    bool Open();
    const JournalFacts& Facts() const { return facts; }

    // The next item: true with `frame` set for a record frame; false at the end frame (`end`
    // set, Status OK, or DAMAGED when bytes follow it), at the end of the bytes (NO_END or
    // TRUNCATED) or at damage (DAMAGED). Call after a successful Open; once false, stays false.
    bool Next(JournalFrame& frame, JournalEnd& end);

    JournalStatus Status() const { return status; }
    // One line in words for a status other than OK, with the byte offset of the problem.
    const std::string& Reason() const { return reason; }
    // The end frame has been read (whether or not bytes follow it).
    bool Ended() const { return ended; }
    // Where the next item begins.
    std::size_t Offset() const { return offset; }

  private:
    bool Fail(JournalStatus failure, const std::string& why);
    bool DecodeRecord(std::span<const std::uint8_t> payload, JournalFrame& frame);
    bool DecodeEnd(std::span<const std::uint8_t> payload, JournalEnd& end);

    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
    JournalFacts facts;
    JournalStatus status = JournalStatus::OK;
    std::string reason;
    bool finished = false;
    bool ended = false;
    std::array<ZoneInfo, 2> previous{JournalBaseRecord(), JournalBaseRecord()};
    std::int64_t timeMs = 0;
    std::size_t framesRead = 0;
};

// A journal read whole: its facts, every frame that could be read, the end frame if there is one,
// and how the reading went.
struct JournalReading {
    JournalStatus status = JournalStatus::OK;
    std::string reason; // empty for OK
    JournalFacts facts;
    std::vector<JournalFrame> frames;
    bool ended = false; // an end frame was read: `end` holds it
    JournalEnd end;
};

JournalReading ReadJournal(std::span<const std::uint8_t> bytes);

// Both records as they stood after the first `frameCount` frames (all of them when it is larger):
// what a replay shows once it has played, or been sought, that far. Before the first frame both
// are JournalBaseRecord.
MatchInfo JournalRecordsAfter(const std::vector<JournalFrame>& frames, std::size_t frameCount);

// How many frames have been played by `time` from the start: those whose time is not after it.
std::size_t JournalFramesBy(const std::vector<JournalFrame>& frames,
                            std::chrono::milliseconds time);

// A file larger than this is no journal (a ten-minute match takes a few hundred kilobytes); it is
// refused before anything is read into memory.
constexpr std::uintmax_t JOURNAL_FILE_LIMIT_BYTES = std::uintmax_t{256} << 20;

// Reads the journal in the file: what ReadJournal gives, or UNREADABLE with the reason (the path
// named in it) when the file cannot be read or is over JOURNAL_FILE_LIMIT_BYTES. Never throws.
JournalReading ReadJournalFile(const std::filesystem::path& path);

// The reading's status and reason in one line for a person: "the journal is whole" for OK.
std::string JournalStatusText(const JournalReading& reading);
