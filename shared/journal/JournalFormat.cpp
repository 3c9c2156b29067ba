/*
 * Writes and reads the match journal: a checksummed header, then frames that store only what
 * changed in one player's record since that player's previous frame. Encoder and decoder each keep
 * the previous record of both players and a running time, so frames must be read from the first
 * one on and in the order written. When reading, Open comes first, then Next until it returns
 * false, with a status and a reason telling how it went. ReadJournalFile loads a file's bytes and
 * passes them to ReadJournal, which drives the decoder.
 */
#include "shared/journal/JournalFormat.h"

#include "shared/LittleEndian.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>

namespace {

// The kind byte that opens every frame's payload.
constexpr std::uint8_t KIND_RECORD_0 = 0;
constexpr std::uint8_t KIND_RECORD_1 = 1;
constexpr std::uint8_t KIND_END = 2;

// The word flags of a record frame: which of the three single words are written.
constexpr std::uint8_t WORD_ZONE_ID = 1;
constexpr std::uint8_t WORD_CHANGED = 2;
constexpr std::uint8_t WORD_RESULT = 4;
// DecodeRecord refuses a frame with a flag outside this mask, so a new word needs its flag added
// here as well.
constexpr std::uint8_t KNOWN_WORDS = WORD_ZONE_ID | WORD_CHANGED | WORD_RESULT;

// A varint byte carries seven bits, so 32 bits need five bytes, the fifth holding just the top
// four.
constexpr std::size_t VARINT_MOST_BYTES = 5;
constexpr std::size_t CHECKSUM_BYTES = 4;

// Writes the low seven bits first and sets the top bit on each byte but the last: 300 becomes 0xAC
// 0x02. Zero still takes one byte.
void PutVarint(std::uint32_t value, std::vector<std::uint8_t>& out) {
    while (value >= 0x80u) {
        out.push_back(static_cast<std::uint8_t>((value & 0x7Fu) | 0x80u));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

// Small magnitudes of either sign in few bytes: 0, -1, 1, -2 ... as 0, 1, 2, 3 ...
std::uint32_t ZigZag(std::int32_t value) {
    // Shifting the unsigned bits avoids trouble with negative values: -1 becomes 0xFFFFFFFE ^
    // 0xFFFFFFFF = 1. Piece types 0 to 6 fit in one varint byte, while EMPTY_CELL becomes 510 and
    // takes two.
    const auto bits = static_cast<std::uint32_t>(value);
    return (bits << 1) ^ (value < 0 ? 0xFFFFFFFFu : 0u);
}

std::int32_t UnZigZag(std::uint32_t coded) {
    // The low bit carries the sign and selects a mask of all ones or zero: 3 gives 1 ^ 0xFFFFFFFF,
    // which is -2.
    return static_cast<std::int32_t>((coded >> 1) ^ (0u - (coded & 1u)));
}

// A cursor over one span that never reads past it.
struct Cursor {
    std::span<const std::uint8_t> bytes;
    // Counts from the start of the span, so Next can start it at the frame's offset and read it
    // back as a position in the journal.
    std::size_t at = 0;

    bool AtEnd() const { return at >= bytes.size(); }
    std::optional<std::uint8_t> Byte() {
        if (AtEnd()) {
            return std::nullopt;
        }
        return bytes[at++];
    }
    // An unsigned LEB128 value of at most 32 bits; nullopt when it runs past the span or is
    // longer or larger than that.
    std::optional<std::uint32_t> Varint() {
        std::uint32_t value = 0;
        for (std::size_t index = 0; index < VARINT_MOST_BYTES; ++index) {
            const std::optional<std::uint8_t> byte = Byte();
            if (!byte) {
                return std::nullopt;
            }
            // The fifth byte supplies bits 28 to 31. A bit set in its upper half would either not
            // fit in 32 bits or announce a sixth byte.
            if (index == VARINT_MOST_BYTES - 1 && (*byte & 0xF0u) != 0) {
                return std::nullopt;
            }
            value |= static_cast<std::uint32_t>(*byte & 0x7Fu) << (7 * index);
            if ((*byte & 0x80u) == 0) {
                return value;
            }
        }
        return std::nullopt;
    }
};

// Builds the lookup table of the reflected CRC-32, working out each byte value's remainder bit by
// bit so that JournalChecksum can go a byte at a time.
std::array<std::uint32_t, 256> MakeChecksumTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t index = 0; index < table.size(); ++index) {
        std::uint32_t value = index;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1u) != 0 ? 0xEDB88320u ^ (value >> 1) : value >> 1;
        }
        table[index] = value;
    }
    return table;
}

void PutWord(std::uint32_t value, std::vector<std::uint8_t>& out) {
    std::array<std::uint8_t, 4> word{};
    StoreLittleEndianU32(word, value);
    out.insert(out.end(), word.begin(), word.end());
}

// The caller must have made sure that four bytes exist from `at`; neither subspan nor first checks
// it.
std::uint32_t WordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return LoadLittleEndianU32(bytes.subspan(at).first<4>());
}

// The record frame's cell runs: how many, then for each the cells skipped since the last run, its
// length and its cells.
void PutCellRuns(const ZoneInfo& before, const ZoneInfo& record, std::vector<std::uint8_t>& out) {
    // The runs are collected first because their count is written before them. If cells 3, 4 and 9
    // changed, the runs are (3, 2) and (9, 1), written as count 2, then skip 3, length 2 and two
    // cells, then skip 4, length 1 and one cell.
    std::vector<std::pair<int, int>> runs; // first cell, length
    for (int cell = 0; cell < WELL_CELLS; ++cell) {
        if (record.cells[cell] == before.cells[cell]) {
            continue;
        }
        if (!runs.empty() && runs.back().first + runs.back().second == cell) {
            ++runs.back().second;
        } else {
            runs.emplace_back(cell, 1);
        }
    }
    // Written even when no cell changed, as a single 0, because TakeCellRuns always expects a
    // count.
    PutVarint(static_cast<std::uint32_t>(runs.size()), out);
    int next = 0;
    for (const auto& [first, length] : runs) {
        PutVarint(static_cast<std::uint32_t>(first - next), out);
        PutVarint(static_cast<std::uint32_t>(length), out);
        for (int cell = first; cell < first + length; ++cell) {
            PutVarint(ZigZag(record.cells[cell]), out);
        }
        next = first + length;
    }
}

// Wraps a payload as a frame: its length, the payload, the checksum of both.
void PutFrame(const std::vector<std::uint8_t>& payload, std::vector<std::uint8_t>& out) {
    // `out` may already hold the header and earlier frames, so the checksum must start at this
    // frame's own length.
    const std::size_t start = out.size();
    PutVarint(static_cast<std::uint32_t>(payload.size()), out);
    out.insert(out.end(), payload.begin(), payload.end());
    const std::uint32_t checksum = JournalChecksum(std::span(out).subspan(start));
    PutWord(checksum, out);
}

std::string At(std::size_t offset) {
    return " at byte " + std::to_string(offset);
}

} // namespace

// JournalRecordsAfter shows this record for a player who has no frame yet; its zoneId is 0 for
// either player.
ZoneInfo JournalBaseRecord() {
    return MakeEmptyZoneInfo(0, 0, ZONE_PLAYING);
}

std::uint32_t JournalChecksum(std::span<const std::uint8_t> bytes) {
    // Built once, on the first call, and shared by later ones; the language makes this
    // initialisation thread-safe.
    static const std::array<std::uint32_t, 256> TABLE = MakeChecksumTable();
    std::uint32_t value = 0xFFFFFFFFu;
    for (std::uint8_t byte : bytes) {
        // The lowest byte of the running value, mixed with the input byte, picks the table entry,
        // and the other three bytes move down.
        value = TABLE[(value ^ byte) & 0xFFu] ^ (value >> 8);
    }
    return value ^ 0xFFFFFFFFu;
}

void JournalEncoder::Header(const JournalFacts& facts, std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    out.insert(out.end(), JOURNAL_MAGIC.begin(), JOURNAL_MAGIC.end());
    // Open reads these fields back at fixed offsets: the version at 8, the source at 10, the speed
    // at 11 and the halves of the start time at 12 and 16. The order and widths here cannot change
    // without changing them there.
    out.push_back(static_cast<std::uint8_t>(JOURNAL_VERSION & 0xFFu));
    out.push_back(static_cast<std::uint8_t>(JOURNAL_VERSION >> 8));
    out.push_back(static_cast<std::uint8_t>(facts.source));
    out.push_back(static_cast<std::uint8_t>(facts.speed));
    const auto seconds = static_cast<std::uint64_t>(facts.startUnixSeconds);
    PutWord(static_cast<std::uint32_t>(seconds & 0xFFFFFFFFu), out);
    PutWord(static_cast<std::uint32_t>(seconds >> 32), out);
    // The checksum covers this word, but Open does not look at its value.
    PutWord(0, out); // reserved
    PutWord(JournalChecksum(std::span(out).subspan(start)), out);
}

// Gives the milliseconds since the last frame and moves lastTimeMs on, so it must run exactly once
// for each frame written. Time never goes back: with lastTimeMs at 100, the times 90 and 130 give
// steps 0 and 30. A gap too large for 32 bits is cut, and since lastTimeMs advances only by the
// step written, the rest carries over into later steps.
std::uint32_t JournalEncoder::TimeStep(std::chrono::milliseconds time) {
    const std::int64_t ms = std::max<std::int64_t>(time.count(), lastTimeMs);
    const std::int64_t step =
        std::min<std::int64_t>(ms - lastTimeMs, std::numeric_limits<std::uint32_t>::max());
    lastTimeMs += step;
    return static_cast<std::uint32_t>(step);
}

void JournalEncoder::Record(std::chrono::milliseconds time, int player, const ZoneInfo& record,
                            std::vector<std::uint8_t>& out) {
    // Returning before TimeStep means that an ignored record changes neither the output nor the
    // running time.
    if (player != 0 && player != 1) {
        return;
    }
    ZoneInfo& before = previous[static_cast<std::size_t>(player)];
    std::vector<std::uint8_t> payload;
    payload.push_back(player == 0 ? KIND_RECORD_0 : KIND_RECORD_1);
    PutVarint(TimeStep(time), payload);
    // Compares with this player's own previous record, so frames of the two players can alternate
    // freely.
    const std::uint8_t words = (record.zoneId != before.zoneId ? WORD_ZONE_ID : 0) |
                               (record.changed != before.changed ? WORD_CHANGED : 0) |
                               (record.result != before.result ? WORD_RESULT : 0);
    payload.push_back(words);
    // The payload does not name its fields beyond the flags, so zoneId, changed, result and then
    // the cells must keep the order in which DecodeRecord takes them.
    if ((words & WORD_ZONE_ID) != 0) {
        PutVarint(ZigZag(record.zoneId), payload);
    }
    if ((words & WORD_CHANGED) != 0) {
        PutVarint(ZigZag(record.changed), payload);
    }
    if ((words & WORD_RESULT) != 0) {
        PutVarint(ZigZag(record.result), payload);
    }
    PutCellRuns(before, record, payload);
    // Must follow PutCellRuns: `before` refers into `previous`, and updating it sooner would make
    // all cells compare equal and lose the changes.
    before = record;
    PutFrame(payload, out);
}

void JournalEncoder::End(const JournalEnd& end, std::vector<std::uint8_t>& out) {
    std::vector<std::uint8_t> payload;
    payload.push_back(KIND_END);
    // The end shares the running time with the records, so its step counts from the last frame
    // written.
    PutVarint(TimeStep(end.time), payload);
    payload.push_back(static_cast<std::uint8_t>(end.winner));
    payload.push_back(static_cast<std::uint8_t>(end.cause));
    PutFrame(payload, out);
}

// Keeps a view of the journal and no copy, so the caller's buffer must outlive the decoder.
JournalDecoder::JournalDecoder(std::span<const std::uint8_t> journalBytes) : bytes(journalBytes) {}

// Returns false so that Open and Next can return its result directly. Setting `finished` makes
// later calls of Next return false and leave this first status and reason in place.
bool JournalDecoder::Fail(JournalStatus failure, const std::string& why) {
    status = failure;
    reason = why;
    finished = true;
    return false;
}

bool JournalDecoder::Open() {
    // Compares only the bytes that exist: a short input that begins like a journal, even an empty
    // one, goes on to be TRUNCATED, while a differing byte makes it FOREIGN.
    const std::size_t magicSeen = std::min(bytes.size(), JOURNAL_MAGIC.size());
    if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(magicSeen),
                    JOURNAL_MAGIC.begin())) {
        return Fail(JournalStatus::FOREIGN, "not a match journal (no journal mark at its start)");
    }
    if (bytes.size() < JOURNAL_MAGIC.size() + 2) {
        return Fail(JournalStatus::TRUNCATED, "the journal is cut short inside its header (" +
                                                  std::to_string(bytes.size()) + " bytes)");
    }
    facts.version = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
    // Judged before the full header length and the checksum, so a journal of another version is
    // reported as such whatever the rest of its header looks like.
    if (facts.version != JOURNAL_VERSION) {
        return Fail(JournalStatus::UNKNOWN_VERSION,
                    "journal version " + std::to_string(facts.version) +
                        " is not one this program reads (it reads version " +
                        std::to_string(JOURNAL_VERSION) + ")");
    }
    if (bytes.size() < JOURNAL_HEADER_BYTES) {
        return Fail(JournalStatus::TRUNCATED, "the journal is cut short inside its header (" +
                                                  std::to_string(bytes.size()) + " bytes)");
    }
    const std::uint32_t checksum = WordAt(bytes, JOURNAL_HEADER_BYTES - CHECKSUM_BYTES);
    // The source byte is checked even when the checksum matches, because it is cast to an enum
    // below.
    if (checksum != JournalChecksum(bytes.first(JOURNAL_HEADER_BYTES - CHECKSUM_BYTES)) ||
        bytes[10] > static_cast<std::uint8_t>(JournalSource::BOT)) {
        return Fail(JournalStatus::DAMAGED, "the journal's header is damaged");
    }
    facts.source = static_cast<JournalSource>(bytes[10]);
    facts.speed = static_cast<std::int8_t>(bytes[11]);
    // Each half is widened before use, since shifting a 32-bit value by 32 is undefined.
    facts.startUnixSeconds =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(WordAt(bytes, 12)) |
                                  (static_cast<std::uint64_t>(WordAt(bytes, 16)) << 32));
    offset = JOURNAL_HEADER_BYTES;
    return true;
}

bool JournalDecoder::Next(JournalFrame& frame, JournalEnd& end) {
    if (finished) {
        return false;
    }
    // Running out exactly between two frames is NO_END; running out inside a frame is TRUNCATED
    // below.
    if (offset >= bytes.size()) {
        return Fail(JournalStatus::NO_END, "the journal ends after " + std::to_string(framesRead) +
                                               " frames without the match's end");
    }
    Cursor cursor{bytes, offset};
    const std::optional<std::uint32_t> length = cursor.Varint();
    const std::string where = At(offset) + " (frame " + std::to_string(framesRead + 1) + ")";
    // Varint returns nothing both for a short and for a malformed length. With the cursor at the
    // end of the bytes it counts as cut short, otherwise as damaged.
    if (!length && cursor.AtEnd()) {
        return Fail(JournalStatus::TRUNCATED, "the journal is cut short" + where);
    }
    // A length of zero is refused because the kind byte, payload[0], is read below.
    if (!length || *length == 0 || *length > JOURNAL_FRAME_LIMIT_BYTES) {
        return Fail(JournalStatus::DAMAGED, "the journal is damaged" + where);
    }
    // The cursor never passes the end, so the subtraction cannot wrap. The checksum's four bytes
    // are counted too, since WordAt reads them without a check.
    if (bytes.size() - cursor.at < *length + CHECKSUM_BYTES) {
        return Fail(JournalStatus::TRUNCATED, "the journal is cut short" + where);
    }
    const std::size_t payloadAt = cursor.at;
    const std::uint32_t checksum = WordAt(bytes, payloadAt + *length);
    // Starts at `offset` and not at payloadAt, because PutFrame's checksum covers the length bytes
    // as well.
    if (checksum != JournalChecksum(bytes.subspan(offset, payloadAt + *length - offset))) {
        return Fail(JournalStatus::DAMAGED, "the journal is damaged" + where);
    }
    const std::span<const std::uint8_t> payload = bytes.subspan(payloadAt, *length);
    const std::size_t frameEnd = payloadAt + *length + CHECKSUM_BYTES;
    if (payload[0] == KIND_END) {
        if (!DecodeEnd(payload, end)) {
            return Fail(JournalStatus::DAMAGED, "the journal's end frame is malformed" + where);
        }
        offset = frameEnd;
        finished = true;
        // Set even if bytes follow the end frame: the status then becomes DAMAGED, but `end` is
        // filled in and ReadJournal still keeps it. So false from Next means no further record,
        // not necessarily a failure.
        ended = true;
        if (offset != bytes.size()) {
            status = JournalStatus::DAMAGED;
            reason = "bytes follow the journal's end frame" + At(offset);
        }
        return false;
    }
    if (!DecodeRecord(payload, frame)) {
        return Fail(JournalStatus::DAMAGED, "the journal's frame is malformed" + where);
    }
    // The position and the count move only after the whole frame has decoded; the count covers
    // record frames and not the end frame.
    offset = frameEnd;
    ++framesRead;
    return true;
}

namespace {

// Reads the cell runs into `cells`, which holds the player's previous cells; false when a run
// reaches past the well or the payload.
bool TakeCellRuns(Cursor& cursor, std::int32_t (&cells)[WELL_CELLS]) {
    const std::optional<std::uint32_t> runs = cursor.Varint();
    // Each run changes at least one cell, so a well of 200 cells cannot need more than 200 runs.
    if (!runs || *runs > static_cast<std::uint32_t>(WELL_CELLS)) {
        return false;
    }
    std::uint32_t next = 0;
    for (std::uint32_t run = 0; run < *runs; ++run) {
        const std::optional<std::uint32_t> skip = cursor.Varint();
        const std::optional<std::uint32_t> length = cursor.Varint();
        // `next` never passes the well's end, so neither difference wraps.
        const auto room = static_cast<std::uint32_t>(WELL_CELLS) - next;
        // The skip is tested before it is subtracted from the room. With `next` at 190 the room is
        // 10, so skip 4 with length 7 is refused because 7 > 6.
        if (!skip || !length || *length == 0 || *skip > room || *length > room - *skip) {
            return false;
        }
        next += *skip;
        for (std::uint32_t cell = next; cell < next + *length; ++cell) {
            const std::optional<std::uint32_t> value = cursor.Varint();
            if (!value) {
                return false;
            }
            cells[cell] = UnZigZag(*value);
        }
        next += *length;
    }
    return true;
}

bool TakeWord(Cursor& cursor, bool present, std::int32_t& word) {
    // An absent word counts as success and leaves the value from the player's previous record.
    if (!present) {
        return true;
    }
    const std::optional<std::uint32_t> value = cursor.Varint();
    if (value) {
        word = UnZigZag(*value);
    }
    return value.has_value();
}

} // namespace

bool JournalDecoder::DecodeRecord(std::span<const std::uint8_t> payload, JournalFrame& frame) {
    // Starts at 1, past the kind byte.
    Cursor cursor{payload, 1};
    const int player = payload[0] == KIND_RECORD_0 ? 0 : 1;
    if (payload[0] != KIND_RECORD_0 && payload[0] != KIND_RECORD_1) {
        return false;
    }
    const std::optional<std::uint32_t> step = cursor.Varint();
    const std::optional<std::uint8_t> words = cursor.Byte();
    if (!step || !words || (*words & ~KNOWN_WORDS) != 0) {
        return false;
    }
    // Decodes into a copy, so a frame that fails halfway leaves `previous` and timeMs as they
    // were.
    ZoneInfo record = previous[static_cast<std::size_t>(player)];
    // The && chain reads the parts from left to right, in the order they were written. Payload
    // bytes left over at the end also refuse the frame.
    if (!TakeWord(cursor, (*words & WORD_ZONE_ID) != 0, record.zoneId) ||
        !TakeWord(cursor, (*words & WORD_CHANGED) != 0, record.changed) ||
        !TakeWord(cursor, (*words & WORD_RESULT) != 0, record.result) ||
        !TakeCellRuns(cursor, record.cells) || !cursor.AtEnd()) {
        return false;
    }
    previous[static_cast<std::size_t>(player)] = record;
    timeMs += *step;
    frame.time = std::chrono::milliseconds(timeMs);
    frame.player = player;
    frame.record = record;
    return true;
}

bool JournalDecoder::DecodeEnd(std::span<const std::uint8_t> payload, JournalEnd& end) {
    Cursor cursor{payload, 1};
    const std::optional<std::uint32_t> step = cursor.Varint();
    const std::optional<std::uint8_t> winner = cursor.Byte();
    const std::optional<std::uint8_t> cause = cursor.Byte();
    // The range checks must come before the casts below; NONE and LEAVE are the highest values
    // accepted.
    if (!step || !winner || !cause || !cursor.AtEnd() ||
        *winner > static_cast<std::uint8_t>(JournalWinner::NONE) ||
        *cause > static_cast<std::uint8_t>(JournalEndCause::LEAVE)) {
        return false;
    }
    timeMs += *step;
    end.time = std::chrono::milliseconds(timeMs);
    end.winner = static_cast<JournalWinner>(*winner);
    end.cause = static_cast<JournalEndCause>(*cause);
    return true;
}

JournalReading ReadJournal(std::span<const std::uint8_t> bytes) {
    JournalReading reading;
    JournalDecoder decoder(bytes);
    if (decoder.Open()) {
        reading.facts = decoder.Facts();
        JournalFrame frame;
        JournalEnd end;
        // Frames read before a failure stay in the result, so a journal that is cut short still
        // yields its whole frames along with the status.
        while (decoder.Next(frame, end)) {
            reading.frames.push_back(frame);
        }
        reading.ended = decoder.Ended();
        if (reading.ended) {
            reading.end = end;
        }
    }
    reading.status = decoder.Status();
    reading.reason = decoder.Reason();
    return reading;
}

MatchInfo JournalRecordsAfter(const std::vector<JournalFrame>& frames, std::size_t frameCount) {
    // Each decoded frame holds a complete record, so the newest one of each player is enough and
    // nothing has to be replayed. A frameCount of 0 gives two base records, and one past the end
    // counts as all frames.
    MatchInfo records{{JournalBaseRecord(), JournalBaseRecord()}};
    bool seen[2] = {false, false};
    // Backwards from the last frame played, to the newest frame of each player.
    for (std::size_t index = std::min(frameCount, frames.size()); index > 0; --index) {
        const JournalFrame& frame = frames[index - 1];
        const auto player = static_cast<std::size_t>(frame.player);
        // A negative player becomes a huge unsigned value and is skipped here, like any other
        // number above 1.
        if (player < 2 && !seen[player]) {
            records.records[player] = frame.record;
            seen[player] = true;
        }
        if (seen[0] && seen[1]) {
            break;
        }
    }
    return records;
}

std::size_t JournalFramesBy(const std::vector<JournalFrame>& frames,
                            std::chrono::milliseconds time) {
    // Finds the first frame later than `time`, so frames at exactly that time count: with frames
    // at 0, 50, 50 and 80, time 50 gives 3. The frames must be in ascending time order, and the
    // result suits JournalRecordsAfter as its frameCount.
    const auto after = std::upper_bound(
        frames.begin(), frames.end(), time,
        [](std::chrono::milliseconds at, const JournalFrame& frame) { return at < frame.time; });
    return static_cast<std::size_t>(after - frames.begin());
}

JournalReading ReadJournalFile(const std::filesystem::path& path) {
    JournalReading unreadable;
    unreadable.status = JournalStatus::UNREADABLE;
    std::error_code error;
    // The overload with an error code reports a missing file through `error` and does not throw.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        unreadable.reason = "the journal " + path.string() + " cannot be read: " + error.message();
        return unreadable;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > JOURNAL_FILE_LIMIT_BYTES) {
        unreadable.reason = "the file " + path.string() + " is far too large for a match journal";
        return unreadable;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a file that could not be opened as well as one that gave fewer bytes than its size
    // promised.
    if (!file || file.gcount() != static_cast<std::streamsize>(bytes.size())) {
        unreadable.reason = "the journal " + path.string() + " cannot be read";
        return unreadable;
    }
    return ReadJournal(bytes);
}

std::string JournalStatusText(const JournalReading& reading) {
    // For a status other than OK the text is the reason stored when reading stopped.
    return reading.status == JournalStatus::OK ? std::string("the journal is whole")
                                               : reading.reason;
}
