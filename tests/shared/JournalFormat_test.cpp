/*
 * Pins the journal's byte format from both sides: what the encoder writes is compared with fixed
 * bytes, and the reader is given whole, cut, bit-flipped and hand-built journals. MakeSample runs
 * one encoder over the header, the records and the end, and keeps the frames it put in, so that a
 * reading can be held against them. The hostile cases go round the encoder and join the fixed
 * header and frames to payloads wrapped by Framed. The calls to an encoder must follow the order
 * of the match, since a frame holds its time as a step from the frame before.
 */
#include "shared/journal/JournalFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// 2027-01-02 21:30:05 UTC.
constexpr std::int64_t START_SECONDS = 1798925405;

// The header of a server's journal with the speed byte 0 started at START_SECONDS, its checksum
// taken by zlib's crc32.
const Bytes SERVER_HEADER = {0x54, 0x57, 0x4A, 0x4E, 0x4C, 0x0D, 0x0A, 0x1A, 0x01, 0x00,
                             0x00, 0x00, 0x5D, 0x6C, 0x39, 0x6B, 0x00, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0x00, 0x4D, 0xAD, 0xBD, 0x61};
// Player 1's record at 500 ms: cells 0 and 1 of piece 3, changed 1, the rest as the base record.
const Bytes FIRST_FRAME = {0x0A, 0x00, 0xF4, 0x03, 0x02, 0x02, 0x01, 0x00,
                           0x02, 0x06, 0x06, 0x52, 0x33, 0x37, 0x97};
// The end at 600 ms: player 2 won, by a leave.
const Bytes END_FRAME = {0x04, 0x02, 0x64, 0x01, 0x01, 0x7D, 0xFB, 0x69, 0xB8};

// Sets the start alone; source, speed and version keep their defaults, which the round trip below
// expects to be SERVER, 0 and 1.
JournalFacts ServerFacts() {
    JournalFacts facts;
    facts.startUnixSeconds = START_SECONDS;
    return facts;
}

// The record behind FIRST_FRAME: any change here must be made in those bytes, their checksum and
// the offset 43 used by the hostile cases.
ZoneInfo FirstRecord() {
    ZoneInfo record = MakeEmptyZoneInfo(0, 1, ZONE_PLAYING);
    record.cells[0] = 3;
    record.cells[1] = 3;
    return record;
}

// Compares whole objects, so a difference in any word or in any of the cells counts, without a
// list of fields to keep up to date. Padding bytes, if ZoneInfo had some, would count too.
bool SameRecord(const ZoneInfo& a, const ZoneInfo& b) {
    return std::memcmp(&a, &b, sizeof(ZoneInfo)) == 0;
}

// A match of four records and the end, with words no client sends: the format keeps any word.
struct Sample {
    // What went into the encoder, in the order of the calls; a reading must give the same frames
    // or a prefix of them.
    std::vector<JournalFrame> frames;
    Bytes bytes;
};

// Builds the match that the round trip, cut, bit flip and seek tests share. The tests rely on its
// shape: four frames, two of them at the same time, the players taking turns, and the last record
// of each player differing from their first. A change of the times or the count must be carried
// into the numbers in those tests.
Sample MakeSample() {
    Sample sample;
    ZoneInfo first = FirstRecord();
    ZoneInfo second = MakeEmptyZoneInfo(7, -1, ZONE_PLAYING);
    // Cell 199 is the last of the well's 200, and the two extremes of int need the full width and
    // the sign to survive the trip.
    second.cells[199] = INT_MIN;
    second.cells[100] = INT_MAX;
    ZoneInfo third = first;
    // A cell that goes back to empty must be written as a change too, or the reader would keep the
    // old piece.
    third.cells[0] = EMPTY_CELL;
    third.cells[150] = -5;
    third.result = ZONE_LOST;
    ZoneInfo fourth = second;
    fourth.result = ZONE_WON;
    // The second frame has a time step of 0; the last one has 70000 - 1250 = 68750, which takes
    // three bytes at seven bits each.
    sample.frames = {{milliseconds(500), 0, first},
                     {milliseconds(500), 1, second},
                     {milliseconds(1250), 0, third},
                     {milliseconds(70000), 1, fourth}};
    // One encoder serves the whole match, because it carries the time of the last frame from call
    // to call. Each call appends to the bytes and leaves what is there.
    JournalEncoder encoder;
    encoder.Header(ServerFacts(), sample.bytes);
    for (const JournalFrame& frame : sample.frames) {
        encoder.Record(frame.time, frame.player, frame.record, sample.bytes);
    }
    // Ends at the very time of the last record, so the end frame's step is 0.
    encoder.End({milliseconds(70000), JournalWinner::RECORD_1, JournalEndCause::TOP_OUT},
                sample.bytes);
    return sample;
}

// Accepts any prefix, even no frames at all, so a caller that expects a certain number must check
// the count itself.
void ExpectFramesArePrefix(const JournalReading& reading, const Sample& sample) {
    // Stops the loop from indexing past the sample. A failed ASSERT leaves this helper only; the
    // calling test goes on.
    ASSERT_LE(reading.frames.size(), sample.frames.size());
    for (std::size_t index = 0; index < reading.frames.size(); ++index) {
        EXPECT_EQ(reading.frames[index].time, sample.frames[index].time) << "frame " << index;
        EXPECT_EQ(reading.frames[index].player, sample.frames[index].player) << "frame " << index;
        EXPECT_TRUE(SameRecord(reading.frames[index].record, sample.frames[index].record))
            << "frame " << index;
    }
}

// A frame with the payload given and a right checksum: what a writer of another make could put.
Bytes Framed(const Bytes& payload) {
    // The length is put in one plain byte, which holds for payloads up to 127 bytes: from 128 on
    // the high bit would say that another length byte follows.
    Bytes frame{static_cast<std::uint8_t>(payload.size())};
    frame.insert(frame.end(), payload.begin(), payload.end());
    // Taken over the length byte as well as the payload, and before the checksum's own bytes are
    // added.
    const std::uint32_t checksum = JournalChecksum(frame);
    // Lowest byte first: 0xB869FB7D goes out as 7D FB 69 B8, the tail of END_FRAME.
    for (int shift = 0; shift < 32; shift += 8) {
        frame.push_back(static_cast<std::uint8_t>((checksum >> shift) & 0xFFu));
    }
    return frame;
}

// Joins the parts in order and copies them, so the shared constants stay as they are for the next
// case.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

} // namespace

// 0xCBF43926 is the well-known check value of CRC-32 for these nine digits; it fixes the
// polynomial, the bit order and the final inversion at once. No bytes at all give 0.
TEST(JournalChecksum, IsZlibsCrc32) {
    const std::string text = "123456789";
    EXPECT_EQ(JournalChecksum(Bytes(text.begin(), text.end())), 0xCBF43926u);
    EXPECT_EQ(JournalChecksum(Bytes{}), 0u);
}

// Uses a single encoder for the three parts and only clears the output between them, since the
// end's bytes depend on the record written before it.
TEST(JournalEncoder, WritesTheHeaderARecordAndTheEndByteForByte) {
    JournalEncoder encoder;
    Bytes bytes;
    encoder.Header(ServerFacts(), bytes);
    EXPECT_EQ(bytes, SERVER_HEADER);
    bytes.clear();
    // Traced through FIRST_FRAME: length 10, player 0, the time 500 as F4 03 (0x74 + 3 * 128), the
    // word flag 02 with changed 1 written as 02, one run that skips 0 cells and holds 2, each cell
    // 3 written as 06, then four checksum bytes.
    encoder.Record(milliseconds(500), 0, FirstRecord(), bytes);
    EXPECT_EQ(bytes, FIRST_FRAME);
    bytes.clear();
    // The step is 600 - 500 = 100, or 0x64. A fresh encoder here would have to write 600 in two
    // bytes.
    encoder.End({milliseconds(600), JournalWinner::RECORD_1, JournalEndCause::LEAVE}, bytes);
    EXPECT_EQ(bytes, END_FRAME);
}

TEST(JournalEncoder, AnUnchangedRecordTakesAFewBytesAndAnyPlayerButTwoNone) {
    JournalEncoder encoder;
    Bytes bytes;
    // A player's first record is measured against the base record, so passing that very record
    // leaves nothing to write but the frame itself.
    encoder.Record(milliseconds(0), 1, JournalBaseRecord(), bytes);
    // Length, kind, time step, no words, no runs, checksum.
    EXPECT_EQ(bytes.size(), 1u + 4u + 4u);
    bytes.clear();
    // Players are counted from 0, so 2 is the first index out of range. Such a call appends
    // nothing, not even an empty frame.
    encoder.Record(milliseconds(0), 2, FirstRecord(), bytes);
    encoder.Record(milliseconds(0), -1, FirstRecord(), bytes);
    EXPECT_TRUE(bytes.empty());
}

// The full round trip: status OK needs an end frame and nothing after it, and the reason is then
// empty.
TEST(JournalReader, ReadsBackTheFactsEveryFrameAndTheEnd) {
    const Sample sample = MakeSample();
    const JournalReading reading = ReadJournal(sample.bytes);
    EXPECT_EQ(reading.status, JournalStatus::OK) << reading.reason;
    EXPECT_EQ(reading.reason, "");
    EXPECT_EQ(reading.facts.version, 1);
    EXPECT_EQ(reading.facts.source, JournalSource::SERVER);
    EXPECT_EQ(reading.facts.speed, 0);
    EXPECT_EQ(reading.facts.startUnixSeconds, START_SECONDS);
    ASSERT_EQ(reading.frames.size(), 4u);
    ExpectFramesArePrefix(reading, sample);
    ASSERT_TRUE(reading.ended);
    EXPECT_EQ(reading.end.time, milliseconds(70000));
    EXPECT_EQ(reading.end.winner, JournalWinner::RECORD_1);
    EXPECT_EQ(reading.end.cause, JournalEndCause::TOP_OUT);
}

// A header alone already yields its facts, although the status is NO_END. The speed -128 is the
// lowest value of a signed byte, and the start -1 shows that the sign survives all eight bytes.
TEST(JournalReader, KeepsTheBotsSourceAndANegativeSpeed) {
    JournalFacts facts;
    facts.source = JournalSource::BOT;
    facts.speed = -128;
    facts.startUnixSeconds = -1;
    Bytes bytes;
    JournalEncoder().Header(facts, bytes);
    const JournalReading reading = ReadJournal(bytes);
    EXPECT_EQ(reading.status, JournalStatus::NO_END);
    EXPECT_EQ(reading.facts.source, JournalSource::BOT);
    EXPECT_EQ(reading.facts.speed, -128);
    EXPECT_EQ(reading.facts.startUnixSeconds, -1);
}

// Every cut of a whole journal: the frames before the cut, and a reason that says how it ends.
TEST(JournalReader, ATruncatedJournalYieldsEveryWholeFrameBeforeTheCut) {
    const Sample sample = MakeSample();
    int cutsAtAFrameEnd = 0;
    std::size_t framesBefore = 0;
    // Stops one byte before the full size, so no cut contains the whole end frame and OK is never
    // right.
    for (std::size_t cut = 0; cut < sample.bytes.size(); ++cut) {
        const Bytes cutBytes(sample.bytes.begin(),
                             sample.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        const JournalReading reading = ReadJournal(cutBytes);
        SCOPED_TRACE("cut at " + std::to_string(cut));
        // A cut must not be taken for damage: inside the header or a frame it is TRUNCATED,
        // exactly between two frames it is NO_END.
        ASSERT_TRUE(reading.status == JournalStatus::TRUNCATED ||
                    reading.status == JournalStatus::NO_END)
            << reading.reason;
        EXPECT_FALSE(reading.ended);
        EXPECT_FALSE(reading.reason.empty());
        ExpectFramesArePrefix(reading, sample);
        // One more byte may add a frame but never take one away.
        EXPECT_GE(reading.frames.size(), framesBefore);
        framesBefore = reading.frames.size();
        cutsAtAFrameEnd += reading.status == JournalStatus::NO_END ? 1 : 0;
    }
    // After the header and after each of the four record frames.
    EXPECT_EQ(cutsAtAFrameEnd, 5);
    // The last cut is inside the end frame, by which time all four records have been read.
    EXPECT_EQ(framesBefore, 4u);
}

// Asks only for a status other than OK, because the kind of fault depends on the byte hit: a
// changed length can make a frame reach past the end of the file, while a changed payload fails
// its checksum.
TEST(JournalReader, AFlippedBitAnywhereIsFoundAndTheFramesBeforeItStay) {
    const Sample sample = MakeSample();
    // Starts at byte 10, behind the eight bytes of magic and the two of the version; changes there
    // have statuses of their own in the table below.
    for (std::size_t at = JOURNAL_MAGIC.size() + 2; at < sample.bytes.size(); ++at) {
        Bytes damaged = sample.bytes;
        damaged[at] ^= 0x10u;
        const JournalReading reading = ReadJournal(damaged);
        SCOPED_TRACE("byte " + std::to_string(at));
        EXPECT_NE(reading.status, JournalStatus::OK);
        EXPECT_FALSE(reading.ended);
        ExpectFramesArePrefix(reading, sample);
    }
}

// One row of the table: the bytes, and the status, number of frames and beginning of the reason
// that the reader must give for them. The texts are plain pointers, so they must point to literals
// or to strings that live as long as the program.
struct HostileCase {
    const char* name;
    Bytes bytes;
    JournalStatus status;
    std::size_t frames;
    const char* reasonStart;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostileCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const HostileCase& hostile, std::ostream* out) {
    *out << hostile.name << " (" << hostile.bytes.size() << " bytes)";
}

class JournalHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(JournalHostile, GivesItsStatusAndReasonAndTheFramesBefore) {
    const HostileCase& hostile = GetParam();
    const JournalReading reading = ReadJournal(hostile.bytes);
    EXPECT_EQ(reading.status, hostile.status) << reading.reason;
    EXPECT_EQ(reading.frames.size(), hostile.frames);
    // rfind with position 0 can match at the start only, so this is a test for a prefix; a row may
    // leave out the tail of a long reason.
    EXPECT_EQ(reading.reason.rfind(hostile.reasonStart, 0), 0u) << reading.reason;
}

namespace {

// Changes one byte and leaves the checksum as it was. Bytes 8 and 9 are the version, low byte
// first, 11 is the speed, 12 to 19 the start and 24 to 27 the checksum. The version rows still
// expect UNKNOWN_VERSION, so the reader must look at the version before the checksum.
Bytes HeaderWith(std::size_t at, std::uint8_t value) {
    Bytes header = SERVER_HEADER;
    header[at] = value;
    return header;
}

const std::string NOT_JOURNAL = "not a match journal";
// The second frame starts at 28 bytes of header + 15 of FIRST_FRAME = 43. DAMAGED is for a bad
// length, MALFORMED for a frame whose checksum is right but whose payload breaks the rules.
const std::string DAMAGED = "the journal is damaged at byte 43 (frame 2)";
const std::string MALFORMED = "the journal's frame is malformed at byte 43 (frame 2)";

} // namespace

// A wrong magic is FOREIGN even in a file shorter than a header. A length of 0, of 4294967295 (FF
// FF FF FF 0F) or of six bytes is damage and not a cut, while a lone 0x80 promises a byte that
// never comes and is a cut. A record payload is player, time step, word flags, number of runs,
// then skip, count and cells for each run. So 199 + 2 passes the 200 cells, and C9 01 is 73 + 128
// = 201, one too many as a skip or as a number of runs.
INSTANTIATE_TEST_SUITE_P(
    Table, JournalHostile,
    ::testing::Values(
        HostileCase{"EmptyFile",
                    {},
                    JournalStatus::TRUNCATED,
                    0,
                    "the journal is cut short inside its header (0 bytes)"},
        HostileCase{"APicture",
                    {'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0},
                    JournalStatus::FOREIGN,
                    0,
                    NOT_JOURNAL.c_str()},
        HostileCase{"TextWithALineEnd",
                    {'T', 'W', 'J', 'N', 'L', 0x0A},
                    JournalStatus::FOREIGN,
                    0,
                    NOT_JOURNAL.c_str()},
        HostileCase{"HalfAHeader", Bytes(SERVER_HEADER.begin(), SERVER_HEADER.begin() + 14),
                    JournalStatus::TRUNCATED, 0,
                    "the journal is cut short inside its header (14 bytes)"},
        HostileCase{"VersionTwo", HeaderWith(8, 2), JournalStatus::UNKNOWN_VERSION, 0,
                    "journal version 2 is not one this program reads (it reads version 1)"},
        HostileCase{"VersionZero", HeaderWith(8, 0), JournalStatus::UNKNOWN_VERSION, 0,
                    "journal version 0 is not one"},
        HostileCase{"VersionOfAnotherByteOrder", HeaderWith(9, 1), JournalStatus::UNKNOWN_VERSION,
                    0, "journal version 257 is not one"},
        HostileCase{"HeaderSpeedChanged", HeaderWith(11, 5), JournalStatus::DAMAGED, 0,
                    "the journal's header is damaged"},
        HostileCase{"HeaderChecksumChanged", HeaderWith(27, 0), JournalStatus::DAMAGED, 0,
                    "the journal's header is damaged"},
        HostileCase{"BytesAfterTheEnd", Concat({SERVER_HEADER, FIRST_FRAME, END_FRAME, {0}}),
                    JournalStatus::DAMAGED, 1, "bytes follow the journal's end frame at byte 52"},
        HostileCase{"ASecondEnd", Concat({SERVER_HEADER, END_FRAME, END_FRAME}),
                    JournalStatus::DAMAGED, 0, "bytes follow the journal's end frame at byte 37"},
        HostileCase{"FrameLengthZero", Concat({SERVER_HEADER, FIRST_FRAME, {0x00, 0, 0, 0, 0}}),
                    JournalStatus::DAMAGED, 1, DAMAGED.c_str()},
        HostileCase{"FrameLengthHuge",
                    Concat({SERVER_HEADER, FIRST_FRAME, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}}),
                    JournalStatus::DAMAGED, 1, DAMAGED.c_str()},
        HostileCase{"FrameLengthOfSixBytes",
                    Concat({SERVER_HEADER, FIRST_FRAME, {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}}),
                    JournalStatus::DAMAGED, 1, DAMAGED.c_str()},
        HostileCase{"FrameLengthCutShort", Concat({SERVER_HEADER, FIRST_FRAME, {0x80}}),
                    JournalStatus::TRUNCATED, 1, "the journal is cut short at byte 43 (frame 2)"},
        HostileCase{"UnknownKind", Concat({SERVER_HEADER, FIRST_FRAME, Framed({3, 0, 0, 0})}),
                    JournalStatus::DAMAGED, 1, MALFORMED.c_str()},
        HostileCase{"UnknownWordFlag",
                    Concat({SERVER_HEADER, FIRST_FRAME, Framed({1, 0, 8, 0, 0})}),
                    JournalStatus::DAMAGED, 1, MALFORMED.c_str()},
        HostileCase{"RunPastTheWell",
                    Concat({SERVER_HEADER, FIRST_FRAME, Framed({1, 0, 0, 1, 199, 2, 0, 0})}),
                    JournalStatus::DAMAGED, 1, MALFORMED.c_str()},
        HostileCase{"SkipPastTheWell",
                    Concat({SERVER_HEADER, FIRST_FRAME, Framed({1, 0, 0, 1, 0xC9, 0x01, 1, 0})}),
                    JournalStatus::DAMAGED, 1, MALFORMED.c_str()},
        HostileCase{"RunOfNoCells",
                    Concat({SERVER_HEADER, FIRST_FRAME, Framed({1, 0, 0, 1, 0, 0})}),
                    JournalStatus::DAMAGED, 1, MALFORMED.c_str()},
        HostileCase{"MoreRunsThanCells",
                    Concat({SERVER_HEADER, FIRST_FRAME, Framed({1, 0, 0, 0xC9, 0x01})}),
                    JournalStatus::DAMAGED, 1, MALFORMED.c_str()},
        HostileCase{"CellsMissing",
                    Concat({SERVER_HEADER, FIRST_FRAME, Framed({1, 0, 0, 1, 0, 3, 6})}),
                    JournalStatus::DAMAGED, 1, MALFORMED.c_str()},
        HostileCase{"BytesLeftInAFrame",
                    Concat({SERVER_HEADER, FIRST_FRAME, Framed({1, 0, 0, 0, 0})}),
                    JournalStatus::DAMAGED, 1, MALFORMED.c_str()},
        HostileCase{
            "EndWithAWinnerOfThree", Concat({SERVER_HEADER, FIRST_FRAME, Framed({2, 0, 3, 0})}),
            JournalStatus::DAMAGED, 1, "the journal's end frame is malformed at byte 43 (frame 2)"},
        HostileCase{"EndWithACauseOfTwo",
                    Concat({SERVER_HEADER, FIRST_FRAME, Framed({2, 0, 0, 2})}),
                    JournalStatus::DAMAGED, 1, "the journal's end frame is malformed"},
        HostileCase{"NoEnd", Concat({SERVER_HEADER, FIRST_FRAME}), JournalStatus::NO_END, 1,
                    "the journal ends after 1 frames without the match's end"}),
    [](const ::testing::TestParamInfo<HostileCase>& param) {
        // The name becomes part of the test's name, so it must be unique in the table and hold
        // only letters, digits and underscores.
        return std::string(param.param.name);
    });

// A file that cannot be opened gives a reading with its own status, not an exception, and the path
// stands in the reason.
TEST(JournalReader, AFileThatIsNotThereIsUnreadableWithItsName) {
    const JournalReading reading = ReadJournalFile("/nonexistent/folder/match.twj");
    EXPECT_EQ(reading.status, JournalStatus::UNREADABLE);
    EXPECT_EQ(reading.reason.rfind("the journal /nonexistent/folder/match.twj cannot be read", 0),
              0u)
        << reading.reason;
    EXPECT_TRUE(reading.frames.empty());
}

// JournalFramesBy turns a time into a number of frames, and JournalRecordsAfter turns such a
// number into the state of both players.
TEST(JournalSeek, TheRecordsAfterSomeFramesAndTheFramesByATime) {
    const Sample sample = MakeSample();
    const JournalReading reading = ReadJournal(sample.bytes);
    ASSERT_EQ(reading.frames.size(), 4u);
    // Frames at 500 (player 1), 500 (player 2), 1250 (player 1), 70000 ms (player 2).
    EXPECT_EQ(JournalFramesBy(reading.frames, milliseconds(0)), 0u);
    EXPECT_EQ(JournalFramesBy(reading.frames, milliseconds(499)), 0u);
    // Frames at exactly the time asked for are counted, and both frames at 500 ms go together.
    EXPECT_EQ(JournalFramesBy(reading.frames, milliseconds(500)), 2u);
    EXPECT_EQ(JournalFramesBy(reading.frames, milliseconds(69999)), 3u);
    EXPECT_EQ(JournalFramesBy(reading.frames, milliseconds(600000)), 4u);

    // With no frames applied, both players stand at the base record, as does player 2 after the
    // first frame alone.
    const MatchInfo before = JournalRecordsAfter(reading.frames, 0);
    EXPECT_TRUE(SameRecord(before.records[0], JournalBaseRecord()));
    EXPECT_TRUE(SameRecord(before.records[1], JournalBaseRecord()));
    const MatchInfo afterOne = JournalRecordsAfter(reading.frames, 1);
    EXPECT_TRUE(SameRecord(afterOne.records[0], sample.frames[0].record));
    EXPECT_TRUE(SameRecord(afterOne.records[1], JournalBaseRecord()));
    // Each player gets their own latest record among the first three frames: player 1 from frame
    // index 2, player 2 from index 1.
    const MatchInfo afterThree = JournalRecordsAfter(reading.frames, 3);
    EXPECT_TRUE(SameRecord(afterThree.records[0], sample.frames[2].record));
    EXPECT_TRUE(SameRecord(afterThree.records[1], sample.frames[1].record));
    // A count beyond the four frames means all of them.
    const MatchInfo all = JournalRecordsAfter(reading.frames, 99);
    EXPECT_TRUE(SameRecord(all.records[0], sample.frames[2].record));
    EXPECT_TRUE(SameRecord(all.records[1], sample.frames[3].record));
}
