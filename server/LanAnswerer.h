#pragma once
// The server's decision on each datagram that comes to its UDP port: a reply to a query of the
// exact form (shared/LanDiscovery.h), at most LAN_REPLY_BURST at once and LAN_REPLIES_PER_SECOND
// over time (a token bucket for all senders together), and nothing for anything else. So the port
// can neither be used to amplify traffic nor to keep the server busy sending. Bookkeeping on the
// clock it is given (the relay's): the datagrams come from LanResponder.

#include "shared/Clock.h"
#include "shared/LanDiscovery.h"

#include <cstdint>
#include <span>

constexpr int LAN_REPLIES_PER_SECOND = 5;
constexpr int LAN_REPLY_BURST = 5;

class LanAnswerer {
  public:
    // `answererClock` must outlive the answerer.
    explicit LanAnswerer(Clock& answererClock) : clock(answererClock) {}

    // The reply to the datagram that has arrived now (the clock's reading), while the server is in
    // `state` and listens for players on TCP port `port`: true with `reply` filled when one is to
    // be sent back to its sender, false when the datagram is no query or the rate is used up (the
    // query is then dropped, not kept for later).
    bool Answer(std::span<const std::uint8_t> datagram, LanServerState state, std::uint16_t port,
                LanReplyBytes& reply);

  private:
    void Refill(Clock::TimePoint now);

    Clock& clock;
    double tokens = LAN_REPLY_BURST;
    Clock::TimePoint refilled{};
    bool started = false; // refilled holds a time
};
