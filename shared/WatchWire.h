#pragma once
// The watchers' part of the match protocol (docs/protocol.md, "Watching a match"): the hello with
// which a client asks to watch, and the fixed-size frames the server sends a watcher. A client
// that sends no hello is a waiting player and never sees a frame.

#include "shared/ZoneInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// What a watching client asks for in its hello.
enum class WatchMode : std::uint8_t {
    WATCH_THEN_PLAY = 1, // watches while it waits, and plays when its seat comes
    WATCH_ONLY = 2,      // watches, and is never given a seat
};

// The hello: "TWWATCH", then the mode. Sent once, right after connecting, before anything else.
constexpr std::size_t WATCH_HELLO_BYTES = 8;
using WatchHelloWire = std::array<std::uint8_t, WATCH_HELLO_BYTES>;
WatchHelloWire EncodeWatchHello(WatchMode mode);

enum class HelloProgress {
    PARTIAL,   // every byte so far is the hello's, and it is not whole yet
    WATCH,     // the whole hello, with a known mode
    NOT_HELLO, // a byte differs: these are no hello (a player's bytes, or junk)
};

// Looks at the first bytes a client sent (at most WATCH_HELLO_BYTES are looked at); sets `mode`
// on WATCH only.
HelloProgress CheckWatchHello(std::span<const std::uint8_t> bytes, WatchMode& mode);

// A frame to a watcher: "TWWF", the version, the kind, the place, the number of watchers, then
// player 1's record and player 2's record as the players were last sent them.
constexpr std::uint8_t WATCH_VERSION = 1;
constexpr std::size_t WATCH_FRAME_HEADER_BYTES = 8;
constexpr std::size_t WATCH_FRAME_BYTES = WATCH_FRAME_HEADER_BYTES + 2 * ZONE_INFO_BYTES;
using WatchFrameWire = std::array<std::uint8_t, WATCH_FRAME_BYTES>;

enum class WatchFrameKind : std::uint8_t {
    MATCH = 1, // the running match's two records, as last relayed
    FULL = 2,  // the server has no room for another watcher; the records are empty
    SEAT = 3,  // this client plays the next match: the player's opening (speed byte) follows
};

// The most watchers a server keeps at once.
constexpr std::size_t WATCHERS_LIMIT = 8;

struct WatchFrame {
    WatchFrameKind kind = WatchFrameKind::MATCH;
    // The client's place among those who wait to play: 1 plays next; 0 for one that only watches.
    std::uint8_t place = 0;
    std::uint8_t watchers = 0; // watchers the server has now, this one included
    MatchInfo match{};
};

WatchFrameWire EncodeWatchFrame(const WatchFrame& frame);

// Nothing for a frame of another magic, version or kind; every record bit pattern is accepted.
std::optional<WatchFrame> DecodeWatchFrame(std::span<const std::uint8_t, WATCH_FRAME_BYTES> wire);
