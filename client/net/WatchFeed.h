#pragma once
// What a watching client makes of the server's bytes (docs/protocol.md, "Watching a match"): the
// frames are cut from the stream in steps of their fixed size, as they come in pieces of any size,
// and the newest match frame is kept. A seat frame ends the watch stream: the bytes after it are
// the player's opening (speed byte, start word, records), which the feed does not take.

#include "shared/WatchWire.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

enum class WatchState {
    WAITING,  // no frame yet
    WATCHING, // a match frame has come
    FULL,     // the server had no room for another watcher; no match frames come
    SEATED,   // the seat frame has come: this client plays the next match
    BROKEN,   // a frame that is none (another program, or a server without watchers)
};

class WatchFeed {
  public:
    // Takes bytes in the order they came; the number taken. Takes nothing more once SEATED or
    // BROKEN, so that what follows a seat frame stays with the caller.
    std::size_t Feed(std::span<const std::uint8_t> bytes);

    WatchState State() const { return state; }
    // The newest match frame, its place and number of watchers; nothing before the first.
    const std::optional<WatchFrame>& Newest() const { return newest; }
    // The place and number of watchers of the newest frame of any kind (0 before any).
    std::uint8_t Place() const { return place; }
    std::uint8_t Watchers() const { return watchers; }
    // Match frames taken so far, also those that a newer one replaced.
    std::size_t MatchFrames() const { return matchFrames; }

  private:
    void FrameCompleted();

    WatchFrameWire gathering{};
    std::size_t filled = 0;
    WatchState state = WatchState::WAITING;
    std::optional<WatchFrame> newest;
    std::uint8_t place = 0;
    std::uint8_t watchers = 0;
    std::size_t matchFrames = 0;
};
