#pragma once
// One player's incoming bytes, cut into 812-byte records. Each record is a whole snapshot of that
// player's well, so only the newest whole one is kept: the relay passes that on and skips the ones
// it superseded. A loss is never skipped with them: when any superseded record said ZONE_LOST, the
// record handed out says so too (a client that has topped out says it in every later record
// anyway). Pure bookkeeping, no socket: the relay feeds it what it receives.

#include "shared/WireFormat.h"
#include "shared/ZoneInfo.h"

#include <cstddef>
#include <cstdint>
#include <span>

class RecordIntake {
  public:
    // Adds bytes in the order they arrived; any number, in any chunks.
    void Feed(std::span<const std::uint8_t> bytes);

    // A whole record is waiting to be taken.
    bool HasRecord() const { return hasNewest; }

    // The newest whole record (see above for its result); the intake then holds none until more
    // bytes complete one. Only when HasRecord().
    ZoneInfo Take();

    // Bytes of a record that has begun, 0..ZONE_INFO_BYTES-1.
    std::size_t PartialBytes() const { return filled; }

    // Drops the bytes of a record that will never be completed (the connection has ended).
    void DiscardPartial() { filled = 0; }

  private:
    ZoneInfoWire partial{};
    std::size_t filled = 0;
    ZoneInfoWire newest{};
    bool hasNewest = false;
    bool lossSkipped = false; // a record superseded since the last Take said ZONE_LOST
};
