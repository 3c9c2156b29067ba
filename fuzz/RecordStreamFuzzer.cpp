// libFuzzer target over the record stream: any bytes, cut into pieces of any size, through a stream
// of either keeping, with or without a late start word before the first record. The first byte
// chooses: bit 0 the four leading bytes, bit 1 NEWEST (else EACH), bit 2 pieces handed over by
// Feed (else written into Missing); then each piece is a length byte followed by up to that many
// bytes, and the stream is read after every piece.
//
// Each record handed out is checked against the same bytes cut here, independently: EACH hands out
// every record in stream order, NEWEST the newest whole one, its result 2 when it or a record it
// replaced said 2. Bytes a stream did not take are offered again after the next read.

#include "fuzz/FuzzChecks.h"
#include "shared/RecordStream.h"
#include "shared/WireFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t LEADING_BYTES = 4;
constexpr std::int32_t LOST = 2;

// Word `index` of a record's bytes: little-endian, signed.
std::int32_t Word(const std::uint8_t* record, int index) {
    const std::uint8_t* at = record + 4 * index;
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
        static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24);
}

struct Oracle {
    std::vector<std::uint8_t> taken; // every byte the stream took, in order
    std::size_t leading = 0;
    std::size_t handedOut = 0; // records handed out so far (EACH), or whole records seen (NEWEST)

    std::size_t WholeRecords() const {
        return taken.size() < leading ? 0 : (taken.size() - leading) / RECORD_BYTES;
    }
    const std::uint8_t* Record(std::size_t index) const {
        return taken.data() + leading + index * RECORD_BYTES;
    }
};

// The record's bytes as the stream hands them out, re-encoded.
bool SameBytes(const ZoneInfo& record, const std::uint8_t* expected, std::int32_t result) {
    const ZoneInfoWire wire = EncodeZoneInfo(record);
    return std::memcmp(wire.data(), expected, RECORD_BYTES - 4) == 0 && record.result == result;
}

void CheckTake(RecordStream& stream, Oracle& oracle, bool newest) {
    const std::size_t whole = oracle.WholeRecords();
    if (!newest) {
        Check(stream.HasRecord() == (whole > oracle.handedOut), "EACH holds the next record");
        if (stream.HasRecord()) {
            const std::uint8_t* expected = oracle.Record(oracle.handedOut);
            Check(SameBytes(stream.Take(), expected, Word(expected, RESULT_WORD)),
                  "EACH hands out every record in order");
            ++oracle.handedOut;
        }
        return;
    }
    Check(stream.HasRecord() == (whole > oracle.handedOut), "NEWEST holds a record once one came");
    if (!stream.HasRecord()) {
        return;
    }
    bool lost = false;
    for (std::size_t index = oracle.handedOut; index < whole; ++index) {
        lost = lost || Word(oracle.Record(index), RESULT_WORD) == LOST;
    }
    const std::uint8_t* expected = oracle.Record(whole - 1);
    Check(SameBytes(stream.Take(), expected, lost ? LOST : Word(expected, RESULT_WORD)),
          "NEWEST hands out the newest record with a loss carried over");
    oracle.handedOut = whole;
}

// Offers the piece; the number of its bytes the stream took.
std::size_t Offer(RecordStream& stream, const std::uint8_t* piece, std::size_t size, bool feed) {
    if (feed) {
        return stream.Feed(std::span<const std::uint8_t>(piece, size));
    }
    std::size_t taken = 0;
    while (taken < size) {
        const std::span<std::uint8_t> missing = stream.Missing();
        if (missing.empty()) {
            break;
        }
        const std::size_t count = std::min(missing.size(), size - taken);
        Check(!stream.Received(missing.size() + 1), "a count beyond Missing is refused");
        std::memcpy(missing.data(), piece + taken, count);
        Check(stream.Received(count), "a count within Missing is taken");
        taken += count;
    }
    return taken;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool leading = (data[0] & 1) != 0;
    const bool newest = (data[0] & 2) != 0;
    const bool feed = (data[0] & 4) != 0;
    RecordStream stream(newest ? RecordKeeping::NEWEST : RecordKeeping::EACH,
                        leading ? LEADING_BYTES : 0);
    Oracle oracle;
    oracle.leading = leading ? LEADING_BYTES : 0;
    std::vector<std::uint8_t> left; // bytes offered and not taken yet
    for (std::size_t at = 1; at < size;) {
        const std::size_t wanted = data[at++];
        const std::size_t count = std::min(wanted, size - at);
        left.insert(left.end(), data + at, data + at + count);
        at += count;
        // Twice: once for the piece, once more after a take has made room in an EACH stream.
        for (int round = 0; round < 2; ++round) {
            const std::size_t taken = Offer(stream, left.data(), left.size(), feed);
            Check(newest ? taken == left.size() : taken <= left.size(), "NEWEST takes every byte");
            oracle.taken.insert(oracle.taken.end(), left.begin(),
                                left.begin() + static_cast<std::ptrdiff_t>(taken));
            left.erase(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(taken));
            Check(stream.LeadingPending() == (oracle.taken.size() < oracle.leading),
                  "the leading bytes are dropped once they have all come");
            const std::size_t past =
                oracle.taken.size() < oracle.leading ? 0 : oracle.taken.size() - oracle.leading;
            Check(stream.PartialBytes() == past % RECORD_BYTES,
                  "the bytes after the last whole record wait as its partial");
            CheckTake(stream, oracle, newest);
        }
    }
    return 0;
}
