/*
 * Turns the watch hello and the watch frames into fixed-size byte arrays and back. Both formats
 * open with a magic, and the decoders check it and the mode or kind byte before casting that byte
 * to its enum. The records inside a frame go through EncodeZoneInfo and DecodeZoneInfo, which
 * leaves only the header bytes and the record offsets to this code.
 */
#include "shared/WatchWire.h"

#include "shared/WireFormat.h"

#include <algorithm>

namespace {

constexpr std::array<std::uint8_t, 7> HELLO_MAGIC = {'T', 'W', 'W', 'A', 'T', 'C', 'H'};
constexpr std::array<std::uint8_t, 4> FRAME_MAGIC = {'T', 'W', 'W', 'F'};

bool KnownMode(std::uint8_t mode) {
    return mode == static_cast<std::uint8_t>(WatchMode::WATCH_THEN_PLAY) ||
           mode == static_cast<std::uint8_t>(WatchMode::WATCH_ONLY);
}

bool KnownKind(std::uint8_t kind) {
    return kind >= static_cast<std::uint8_t>(WatchFrameKind::MATCH) &&
           kind <= static_cast<std::uint8_t>(WatchFrameKind::SEAT);
}

} // namespace

WatchHelloWire EncodeWatchHello(WatchMode mode) {
    WatchHelloWire wire{};
    std::copy(HELLO_MAGIC.begin(), HELLO_MAGIC.end(), wire.begin());
    wire[HELLO_MAGIC.size()] = static_cast<std::uint8_t>(mode);
    return wire;
}

HelloProgress CheckWatchHello(std::span<const std::uint8_t> bytes, WatchMode& mode) {
    // Judges whatever prefix has arrived: "TWWAT" gives PARTIAL, "TX" gives NOT_HELLO at index 1,
    // and no bytes at all give PARTIAL.
    const std::size_t looked = std::min(bytes.size(), WATCH_HELLO_BYTES);
    for (std::size_t i = 0; i < looked; ++i) {
        // Index 7, the last one looked at, is the mode byte.
        const bool fits = i < HELLO_MAGIC.size() ? bytes[i] == HELLO_MAGIC[i] : KnownMode(bytes[i]);
        if (!fits) {
            return HelloProgress::NOT_HELLO;
        }
    }
    if (looked < WATCH_HELLO_BYTES) {
        return HelloProgress::PARTIAL;
    }
    mode = static_cast<WatchMode>(bytes[HELLO_MAGIC.size()]);
    return HelloProgress::WATCH;
}

WatchFrameWire EncodeWatchFrame(const WatchFrame& frame) {
    WatchFrameWire wire{};
    std::copy(FRAME_MAGIC.begin(), FRAME_MAGIC.end(), wire.begin());
    wire[4] = WATCH_VERSION;
    wire[5] = static_cast<std::uint8_t>(frame.kind);
    wire[6] = frame.place;
    wire[7] = frame.watchers;
    for (std::size_t i = 0; i < 2; ++i) {
        const ZoneInfoWire record = EncodeZoneInfo(frame.match.records[i]);
        // Record 0 starts at byte 8 and record 1 at 8 + 812 = 820, so a frame takes 1632 bytes.
        std::copy(record.begin(), record.end(),
                  wire.begin() +
                      static_cast<std::ptrdiff_t>(WATCH_FRAME_HEADER_BYTES + i * ZONE_INFO_BYTES));
    }
    return wire;
}

std::optional<WatchFrame> DecodeWatchFrame(std::span<const std::uint8_t, WATCH_FRAME_BYTES> wire) {
    // The span's fixed extent already guarantees the length, so only the contents are checked.
    if (!std::equal(FRAME_MAGIC.begin(), FRAME_MAGIC.end(), wire.begin()) ||
        wire[4] != WATCH_VERSION || !KnownKind(wire[5])) {
        return std::nullopt;
    }
    WatchFrame frame;
    frame.kind = static_cast<WatchFrameKind>(wire[5]);
    frame.place = wire[6];
    frame.watchers = wire[7];
    for (std::size_t i = 0; i < 2; ++i) {
        ZoneInfoWire record{};
        const auto from = wire.begin() + static_cast<std::ptrdiff_t>(WATCH_FRAME_HEADER_BYTES +
                                                                     i * ZONE_INFO_BYTES);
        std::copy(from, from + static_cast<std::ptrdiff_t>(ZONE_INFO_BYTES), record.begin());
        frame.match.records[i] = DecodeZoneInfo(record);
    }
    return frame;
}
