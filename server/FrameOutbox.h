#pragma once
// What the server still has to send one peer, in frames of a fixed size, sent only as fast as that
// peer's socket takes them, so that a peer who stops reading never holds up the relay. The stream
// stays aligned at frame boundaries: a frame that has begun to go out is always finished first.
// Behind it waits at most one frame, the newest: a newer frame replaces it, as each frame is a
// whole snapshot. The records to a player (RecordOutbox) and the frames to a watcher go this way.

#include "platform/Socket.h"
#include "shared/Clock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

template <std::size_t FRAME_BYTES>
class FrameOutbox {
  public:
    using Frame = std::array<std::uint8_t, FRAME_BYTES>;

    // Queues the newest frame, replacing one that has not begun to go out. `now` is a reading of
    // the server's clock.
    void Post(const Frame& frame, Clock::TimePoint now) {
        if (closed) {
            return;
        }
        if (!hasCurrent) {
            current = frame;
            sent = 0;
            hasCurrent = true;
            lastProgress = now;
        } else if (sent == 0) {
            current = frame;
        } else {
            next = frame;
            hasNext = true;
        }
    }

    bool Pending() const { return hasCurrent; }

    // Sends what the socket takes now. False when a send failed: the outbox is then empty and
    // stays so (later Posts are dropped).
    bool Flush(Socket socket, Clock::TimePoint now) {
        // At most the rest of the current frame and then the next one: two rounds of sending.
        for (int round = 0; round < 2 && hasCurrent; ++round) {
            const std::ptrdiff_t count =
                NetSendNow(socket, current.data() + sent, current.size() - sent);
            if (count < 0) {
                Close();
                return false;
            }
            if (count == 0) {
                return true;
            }
            sent += static_cast<std::size_t>(count);
            lastProgress = now;
            if (sent < current.size()) {
                return true;
            }
            hasCurrent = hasNext;
            current = next;
            sent = 0;
            hasNext = false;
        }
        return true;
    }

    // The rest of a frame that has begun to go out, which must be finished before the stream may
    // carry anything else (nothing when none has begun); the newest frame behind it is dropped.
    // Empties the outbox.
    std::span<const std::uint8_t> TakeUnfinished() {
        std::span<const std::uint8_t> rest;
        if (hasCurrent && sent > 0) {
            rest = std::span<const std::uint8_t>(current).subspan(sent);
        }
        hasCurrent = false;
        hasNext = false;
        sent = 0;
        return rest;
    }

    // How long bytes have been waiting without the socket taking any; zero when none wait.
    Clock::Duration StalledFor(Clock::TimePoint now) const {
        return hasCurrent ? now - lastProgress : Clock::Duration::zero();
    }

    // Empties the outbox for good: the peer has gone.
    void Close() {
        closed = true;
        hasCurrent = false;
        hasNext = false;
        sent = 0;
    }

  private:
    Frame current{};
    std::size_t sent = 0; // bytes of `current` already gone
    bool hasCurrent = false;
    Frame next{};
    bool hasNext = false;
    bool closed = false;
    Clock::TimePoint lastProgress{};
};
