#pragma once
// What the relay still has to send one player: its opponent's records, by the rules of
// FrameOutbox (the newest record waits behind one that has begun to go out).

#include "server/FrameOutbox.h"
#include "shared/WireFormat.h"
#include "shared/ZoneInfo.h"

class RecordOutbox : public FrameOutbox<ZONE_INFO_BYTES> {
  public:
    // Queues the newest record for the player, replacing one that has not begun to go out.
    void Post(const ZoneInfo& record, Clock::TimePoint now) {
        FrameOutbox::Post(EncodeZoneInfo(record), now);
    }
};
