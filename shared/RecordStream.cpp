/*
 * Gathers bytes in `partial` and copies each completed record to `waiting`, from which Take
 * decodes it. Missing decides where the next bytes go and Received counts them, so Feed and
 * ReceiveNow share the same handling of leading bytes, record ends and skipped losses. The two
 * ways of keeping records differ in Missing, which offers no room while an EACH record waits, and
 * in where ReceiveNow puts its bytes.
 */
#include "shared/RecordStream.h"

#include "shared/LittleEndian.h"

#include <algorithm>
#include <array>

namespace {

// The result is the record's last field: bytes 808 to 811 of 812.
constexpr std::size_t RESULT_OFFSET = ZONE_INFO_BYTES - 4;

// What one receive of a NEWEST stream asks for: many records at once, so that a backlog is
// taken in a few calls.
constexpr std::size_t RECEIVE_CHUNK_BYTES = 65536;

std::int32_t ResultOf(const ZoneInfoWire& wire) {
    return LoadLittleEndian32(std::span<const std::uint8_t, 4>(wire.data() + RESULT_OFFSET, 4));
}

} // namespace

RecordStream::RecordStream(RecordKeeping keepingChosen, std::size_t leadingBytes)
    : keeping(keepingChosen), leadingLeft(leadingBytes) {}

std::span<std::uint8_t> RecordStream::Missing() {
    if (leadingLeft > 0) {
        return std::span<std::uint8_t>(partial).first(std::min(leadingLeft, partial.size()));
    }
    if (keeping == RecordKeeping::EACH && hasRecord) {
        return {};
    }
    return std::span<std::uint8_t>(partial).subspan(filled);
}

bool RecordStream::Received(std::size_t count) {
    // Keeps `leadingLeft` from wrapping below zero and `filled` from passing the end of the
    // record.
    if (count > Missing().size()) {
        return false;
    }
    if (leadingLeft > 0) {
        leadingLeft -= count;
        return true;
    }
    filled += count;
    if (filled == partial.size()) {
        RecordCompleted();
    }
    return true;
}

void RecordStream::RecordCompleted() {
    // The old record must be looked at before it is overwritten; its loss then outlives any number
    // of replacements until Take.
    if (hasRecord && ResultOf(waiting) == ZONE_LOST) {
        lossSkipped = true;
    }
    waiting = partial;
    hasRecord = true;
    filled = 0;
}

// With 4 leading bytes pending, 820 bytes are taken as 4 dropped, 812 for a record and 4 of the
// next; an EACH stream stops after the record and returns 816.
std::size_t RecordStream::Feed(std::span<const std::uint8_t> bytes) {
    std::size_t taken = 0;
    while (taken < bytes.size()) {
        const std::span<std::uint8_t> missing = Missing();
        if (missing.empty()) {
            break;
        }
        const std::size_t count = std::min(missing.size(), bytes.size() - taken);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(taken), count, missing.begin());
        Received(count);
        taken += count;
    }
    return taken;
}

StreamReceive RecordStream::ReceiveNow(Socket socket, std::size_t limitBytes) {
    std::array<std::uint8_t, RECEIVE_CHUNK_BYTES> chunk;
    // The limit is checked only between receives, so the last one may pass it by up to a chunk
    // less one byte.
    for (std::size_t taken = 0; taken < limitBytes;) {
        // An EACH stream receives straight into the record, and so never past its end.
        const std::span<std::uint8_t> into =
            keeping == RecordKeeping::EACH ? Missing() : std::span<std::uint8_t>(chunk);
        if (into.empty()) {
            return StreamReceive::OPEN;
        }
        const std::ptrdiff_t count = NetRecvNow(socket, into.data(), into.size());
        // Tested before the other counts, so that an idle connection is not reported as ended.
        if (count == NET_NOTHING_WAITING) {
            return StreamReceive::OPEN;
        }
        if (count == 0) {
            return StreamReceive::CLOSED;
        }
        if (count < 0) {
            return StreamReceive::FAILED;
        }
        const auto got = static_cast<std::size_t>(count);
        if (keeping == RecordKeeping::EACH) {
            Received(got);
        } else {
            // Nothing of the chunk is left over, as a NEWEST stream always has room.
            Feed(into.first(got));
        }
        taken += got;
    }
    return StreamReceive::OPEN;
}

ZoneInfo RecordStream::Take() {
    ZoneInfo record = DecodeZoneInfo(waiting);
    if (lossSkipped) {
        record.result = ZONE_LOST;
    }
    hasRecord = false;
    // Cleared with the record, so that a loss is not carried into the next one.
    lossSkipped = false;
    return record;
}
