/*
 * Tokens are topped up from the time passed when a query arrives, so no timer is needed.
 */
#include "server/LanAnswerer.h"

#include <algorithm>
#include <chrono>

void LanAnswerer::Refill(Clock::TimePoint now) {
    // The first query finds the bucket full and only sets the time to count from.
    if (!started) {
        started = true;
        refilled = now;
        return;
    }
    const double seconds = std::chrono::duration<double>(now - refilled).count();
    if (seconds > 0.0) {
        // With 2 tokens left, 0.4 seconds add 2 and give 4; 3 seconds would stop at 5.
        tokens = std::min<double>(LAN_REPLY_BURST, tokens + seconds * LAN_REPLIES_PER_SECOND);
        refilled = now;
    }
}

bool LanAnswerer::Answer(std::span<const std::uint8_t> datagram, LanServerState state,
                         std::uint16_t port, LanReplyBytes& reply) {
    // Anything else costs no token: a flood of junk cannot keep real queries from their answer.
    if (!IsLanQuery(datagram)) {
        return false;
    }
    Refill(clock.Now());
    if (tokens < 1.0) {
        return false;
    }
    tokens -= 1.0;
    reply = EncodeLanReply(LanReply{state, port});
    return true;
}
