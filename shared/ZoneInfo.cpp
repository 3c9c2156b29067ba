/*
 * Builds a record whose cells are filled explicitly, since a zeroed cell would mean piece type 0.
 */
#include "shared/ZoneInfo.h"

ZoneInfo MakeEmptyZoneInfo(std::int32_t zoneId, std::int32_t changed, std::int32_t result) {
    ZoneInfo record{};
    record.zoneId = zoneId;
    for (std::int32_t& cell : record.cells) {
        cell = EMPTY_CELL;
    }
    record.changed = changed;
    record.result = result;
    return record;
}
