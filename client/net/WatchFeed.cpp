/*
 * Collects a byte stream into one fixed-size buffer that persists between Feed calls, so a frame
 * may arrive in pieces. Each full buffer goes to FrameCompleted, whose new state decides whether
 * Feed's loop goes on.
 */
#include "client/net/WatchFeed.h"

#include <algorithm>

std::size_t WatchFeed::Feed(std::span<const std::uint8_t> bytes) {
    std::size_t taken = 0;
    while (taken < bytes.size() && state != WatchState::SEATED && state != WatchState::BROKEN) {
        // Stops at the frame's end, so bytes behind a seat frame stay untaken.
        const std::size_t count = std::min(bytes.size() - taken, gathering.size() - filled);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(taken), count,
                    gathering.begin() + static_cast<std::ptrdiff_t>(filled));
        filled += count;
        taken += count;
        if (filled == gathering.size()) {
            filled = 0;
            FrameCompleted();
        }
    }
    return taken;
}

void WatchFeed::FrameCompleted() {
    const std::optional<WatchFrame> frame = DecodeWatchFrame(gathering);
    if (!frame) {
        state = WatchState::BROKEN;
        return;
    }
    // Updated by every frame that decodes, while newest changes only with a match frame.
    place = frame->place;
    watchers = frame->watchers;
    switch (frame->kind) {
    case WatchFrameKind::MATCH:
        newest = frame;
        ++matchFrames;
        state = WatchState::WATCHING;
        break;
    case WatchFrameKind::FULL:
        state = WatchState::FULL;
        break;
    case WatchFrameKind::SEAT:
        state = WatchState::SEATED;
        break;
    }
}
