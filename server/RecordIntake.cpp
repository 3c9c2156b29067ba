/*
 * Cuts one player's byte stream into whole records and holds on to the newest, so that Feed may
 * run many times before one Take, which decodes that record and carries over a loss seen in a
 * skipped one.
 */
#include "server/RecordIntake.h"

#include "shared/LittleEndian.h"

#include <algorithm>

namespace {

constexpr std::size_t RESULT_OFFSET = ZONE_INFO_BYTES - 4;

std::int32_t ResultOf(const ZoneInfoWire& wire) {
    return LoadLittleEndian32(std::span<const std::uint8_t, 4>(wire.data() + RESULT_OFFSET, 4));
}

} // namespace

void RecordIntake::Feed(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // With 800 of the 812 bytes filled and 100 arriving, 12 complete the record and the other
        // 88 begin the next.
        const std::size_t count = std::min(bytes.size(), partial.size() - filled);
        std::copy_n(bytes.begin(), count, partial.begin() + static_cast<std::ptrdiff_t>(filled));
        filled += count;
        bytes = bytes.subspan(count);
        if (filled == partial.size()) {
            // Must run before newest is overwritten. A record already taken does not count as
            // skipped, since Take has cleared hasNewest.
            if (hasNewest && ResultOf(newest) == ZONE_LOST) {
                lossSkipped = true;
            }
            newest = partial;
            hasNewest = true;
            filled = 0;
        }
    }
}

ZoneInfo RecordIntake::Take() {
    ZoneInfo record = DecodeZoneInfo(newest);
    if (lossSkipped) {
        record.result = ZONE_LOST;
    }
    hasNewest = false;
    lossSkipped = false;
    return record;
}
