// libFuzzer target over the journal reader: any bytes as a journal file. The first byte chooses:
// bit 0 set, the checksums of the header and of every frame are put right first (so that the
// fuzzer reaches what lies behind them, the frames' contents), else the bytes are read as they are.
//
// Whatever the bytes, the reader must end without a crash or a read past them, and what it gives
// must hold together: a reason with every status but OK, players 0 and 1 only, times that never
// go back, an end frame only with OK or with bytes after it. What it read must survive a round
// trip: the frames and the end encoded again read back the same. And a cut of the bytes must
// give a prefix of the frames.

#include "fuzz/FuzzChecks.h"
#include "shared/journal/JournalFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace {

bool SameFrame(const JournalFrame& a, const JournalFrame& b) {
    return a.time == b.time && a.player == b.player &&
           std::memcmp(&a.record, &b.record, sizeof(ZoneInfo)) == 0;
}

void CheckShape(const JournalReading& reading) {
    Check((reading.status == JournalStatus::OK) == reading.reason.empty(),
          "a reason with every status but OK");
    Check(!reading.ended || reading.status == JournalStatus::OK ||
              reading.status == JournalStatus::DAMAGED,
          "an end frame only with OK, or with bytes after it");
    Check(reading.status != JournalStatus::OK || reading.ended, "OK only with an end frame");
    std::chrono::milliseconds last{0};
    for (const JournalFrame& frame : reading.frames) {
        Check(frame.player == 0 || frame.player == 1, "players 0 and 1 only");
        Check(frame.time >= last, "times never go back");
        last = frame.time;
    }
    Check(!reading.ended || reading.end.time >= last, "the end comes after the last frame");
}

void CheckRoundTrip(const JournalReading& reading) {
    if (reading.status == JournalStatus::FOREIGN ||
        reading.status == JournalStatus::UNKNOWN_VERSION ||
        (reading.frames.empty() && !reading.ended)) {
        return;
    }
    JournalEncoder encoder;
    std::vector<std::uint8_t> again;
    encoder.Header(reading.facts, again);
    for (const JournalFrame& frame : reading.frames) {
        encoder.Record(frame.time, frame.player, frame.record, again);
    }
    if (reading.ended) {
        encoder.End(reading.end, again);
    }
    const JournalReading second = ReadJournal(again);
    Check(second.status == (reading.ended ? JournalStatus::OK : JournalStatus::NO_END),
          "a journal encoded again reads whole");
    Check(second.frames.size() == reading.frames.size(), "every frame encoded again");
    for (std::size_t index = 0; index < reading.frames.size(); ++index) {
        Check(SameFrame(second.frames[index], reading.frames[index]), "the same frames again");
    }
    Check(second.facts.source == reading.facts.source &&
              second.facts.speed == reading.facts.speed &&
              second.facts.startUnixSeconds == reading.facts.startUnixSeconds,
          "the same facts again");
}

// The header's checksum and each frame's, written here for the bytes they cover: a frame is its
// length (LEB128, up to 5 bytes), that many bytes, and the CRC-32 of both, little-endian.
void PutChecksumsRight(std::vector<std::uint8_t>& file) {
    constexpr std::size_t HEADER = 28;
    const auto store = [&file](std::size_t at, std::uint32_t value) {
        for (int index = 0; index < 4; ++index) {
            file[at + static_cast<std::size_t>(index)] =
                static_cast<std::uint8_t>(value >> (8 * index));
        }
    };
    if (file.size() < HEADER) {
        return;
    }
    store(HEADER - 4, JournalChecksum(std::span(file).first(HEADER - 4)));
    std::size_t at = HEADER;
    while (at < file.size()) {
        std::size_t length = 0;
        std::size_t next = at;
        for (int shift = 0; next < file.size() && shift < 35; shift += 7) {
            const std::uint8_t byte = file[next++];
            length |= static_cast<std::size_t>(byte & 0x7Fu) << shift;
            if ((byte & 0x80u) == 0) {
                break;
            }
        }
        if (length > file.size() || file.size() - next < length + 4) {
            return;
        }
        store(next + length, JournalChecksum(std::span(file).subspan(at, next + length - at)));
        at = next + length + 4;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::vector<std::uint8_t> file(data + 1, data + size);
    if ((data[0] & 1u) != 0) {
        PutChecksumsRight(file);
    }
    const std::span<const std::uint8_t> bytes(file);
    size = file.size();
    const JournalReading reading = ReadJournal(bytes);
    CheckShape(reading);
    CheckRoundTrip(reading);
    const JournalReading cut = ReadJournal(bytes.first(size / 2));
    CheckShape(cut);
    Check(cut.frames.size() <= reading.frames.size(), "a cut gives no more frames");
    for (std::size_t index = 0; index < cut.frames.size(); ++index) {
        Check(SameFrame(cut.frames[index], reading.frames[index]), "a cut gives a prefix");
    }
    return 0;
}
