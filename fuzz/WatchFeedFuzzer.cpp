// libFuzzer target over what a watching client receives: any bytes, cut into pieces of any size
// (each piece a length byte followed by up to that many bytes), through the client's WatchFeed.
//
// Each state and frame is checked against the same bytes cut here, independently, in steps of
// 1632 bytes: a frame is taken only with the magic "TWWF", version 1 and a kind of 1 to 3; the
// feed's newest match is the newest kind-1 frame's records, byte for byte; nothing is taken after
// a seat frame or a frame that is none, and everything before them is.

#include "client/net/WatchFeed.h"
#include "fuzz/FuzzChecks.h"
#include "shared/WireFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t FRAME_BYTES = 1632;
constexpr std::size_t HEADER_BYTES = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WatchFeed feed;
    std::vector<std::uint8_t> taken;
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const std::size_t count = feed.Feed({data + at + 1, length});
        Check(count <= length, "takes no more than it is given");
        taken.insert(taken.end(), data + at + 1, data + at + 1 + count);
        const bool ended = feed.State() == WatchState::SEATED || feed.State() == WatchState::BROKEN;
        Check(ended || count == length, "takes everything until the watch stream ends");
        at += 1 + length;
    }
    // The same stream, cut here.
    WatchState expected = WatchState::WAITING;
    const std::uint8_t* newest = nullptr;
    for (std::size_t frame = 0; frame + FRAME_BYTES <= taken.size(); frame += FRAME_BYTES) {
        const std::uint8_t* bytes = taken.data() + frame;
        const bool valid =
            std::memcmp(bytes, "TWWF", 4) == 0 && bytes[4] == 1 && bytes[5] >= 1 && bytes[5] <= 3;
        Check(expected != WatchState::SEATED && expected != WatchState::BROKEN,
              "no frame is taken after the stream ended");
        if (!valid) {
            expected = WatchState::BROKEN;
        } else if (bytes[5] == 1) {
            expected = WatchState::WATCHING;
            newest = bytes;
        } else {
            expected = bytes[5] == 2 ? WatchState::FULL : WatchState::SEATED;
        }
    }
    Check(feed.State() == expected, "the state follows the frames");
    Check((newest != nullptr) == feed.Newest().has_value(), "a newest match after a match frame");
    if (newest != nullptr) {
        for (std::size_t i = 0; i < 2; ++i) {
            const ZoneInfoWire wire = EncodeZoneInfo(feed.Newest()->match.records[i]);
            Check(std::memcmp(wire.data(), newest + HEADER_BYTES + i * RECORD_BYTES,
                              RECORD_BYTES) == 0,
                  "the newest match's records, byte for byte");
        }
    }
    return 0;
}
