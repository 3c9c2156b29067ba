#pragma once
// What the relay still has to send one player, sent only as fast as that player's socket takes
// it, so that a player who stops reading never holds up the relay. The stream stays aligned at
// record boundaries: a record that has begun to go out is always finished first. Behind it waits
// at most one record, the newest: a newer record replaces it, as each record is a whole snapshot.

#include "platform/Socket.h"
#include "shared/Clock.h"
#include "shared/WireFormat.h"
#include "shared/ZoneInfo.h"

#include <cstddef>

class RecordOutbox {
  public:
    // The times below are readings of the relay's clock (shared/Clock.h).

    // Queues the newest record for the player, replacing one that has not begun to go out.
    void Post(const ZoneInfo& record, Clock::TimePoint now);

    bool Pending() const { return hasCurrent; }

    // Sends what the socket takes now. False when a send failed: the outbox is then empty and
    // stays so (later Posts are dropped).
    bool Flush(Socket socket, Clock::TimePoint now);

    // How long bytes have been waiting without the socket taking any; zero when none wait.
    Clock::Duration StalledFor(Clock::TimePoint now) const;

    // Empties the outbox for good: the player has gone.
    void Close();

  private:
    ZoneInfoWire current{};
    std::size_t sent = 0; // bytes of `current` already gone
    bool hasCurrent = false;
    ZoneInfoWire next{};
    bool hasNext = false;
    bool closed = false;
    Clock::TimePoint lastProgress{};
};
