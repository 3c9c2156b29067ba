#pragma once
// What the relay tells an observer of its match (a journal): that the match has begun, and every
// pair of records it relays. The relay calls it on its own thread, and the calls must return at
// once: an observer that writes anywhere does so off the relay's path.

#include "shared/Clock.h"
#include "shared/ZoneInfo.h"

class RelayRecorder {
  public:
    virtual ~RelayRecorder() = default;

    // Both start words have gone out ("Game Start!"), at `at` on the relay's clock.
    virtual void MatchBegun(Clock::TimePoint at) = 0;

    // The relay has sent record 0 to player 2 and record 1 to player 1, as `sent` holds them after
    // the server rules. `leaveDecided`: this relay tells a leave that decided the match.
    virtual void Relayed(Clock::TimePoint at, const MatchInfo& sent, bool leaveDecided) = 0;

  protected:
    RelayRecorder() = default;
    RelayRecorder(const RelayRecorder&) = default;
    RelayRecorder& operator=(const RelayRecorder&) = default;
};
