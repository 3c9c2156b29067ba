// The watching client's reading of the server's frames: pieces of any size, the newest frame
// kept, the seat frame ending the watch stream before the player's opening, and bytes that are no
// frame.

#include "client/net/WatchFeed.h"
#include "tests/support/NetTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds one whole frame: an 8-byte head (four letters, version 1, kind, place, watchers) and then
// the bytes of two records. The tests below send kind 1 for a match, 2 for no room and 3 for a
// seat. A frame is 1632 bytes long, so the two records take 1624 of them.
Bytes Frame(std::uint8_t kind, std::uint8_t place, std::uint8_t watchers, const ZoneInfo& first,
            const ZoneInfo& second) {
    Bytes bytes = {'T', 'W', 'W', 'F', 1, kind, place, watchers};
    const Bytes records = RecordBytes({first, second});
    bytes.insert(bytes.end(), records.begin(), records.end());
    return bytes;
}

Bytes Join(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

ZoneInfo Empty() {
    return MakeEmptyZoneInfo(0, 0, ZONE_PLAYING);
}

} // namespace

TEST(WatchFeed, FramesInAnyPiecesGiveTheNewestMatch) {
    const Bytes stream = Join({Frame(1, 2, 3, MakePatternRecord(1), MakePatternRecord(2)),
                               Frame(1, 1, 3, MakePatternRecord(3), MakePatternRecord(4, 1))});
    // Pieces of 7 straddle the border between the frames: 233 of them make 1631 bytes, so the next
    // one holds the last byte of the first frame and six of the second. Pieces of 1000 cross it
    // too, and the whole stream brings both frames in one call.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, stream.size()}) {
        WatchFeed feed;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            const std::size_t count = std::min(piece, stream.size() - at);
            // While watching, the feed takes all it is given, keeping a part of a frame for the
            // next call.
            ASSERT_EQ(feed.Feed({stream.data() + at, count}), count);
        }
        ASSERT_EQ(feed.State(), WatchState::WATCHING) << "pieces of " << piece;
        ASSERT_TRUE(feed.Newest().has_value());
        EXPECT_TRUE(SameRecord(feed.Newest()->match.records[0], MakePatternRecord(3)));
        EXPECT_TRUE(SameRecord(feed.Newest()->match.records[1], MakePatternRecord(4, 1)));
        EXPECT_EQ(feed.Place(), 1);
        EXPECT_EQ(feed.Watchers(), 3);
        EXPECT_EQ(feed.MatchFrames(), 2u);
    }
}

TEST(WatchFeed, ASeatFrameEndsTheWatchStreamBeforeTheOpening) {
    WatchFeed feed;
    const Bytes watched = Frame(1, 1, 1, MakePatternRecord(1), MakePatternRecord(2));
    const Bytes stream = Join({watched, Frame(3, 1, 1, Empty(), Empty()), {0, 0, 0, 0, 0}});
    // Two frames are 3264 bytes and the stream has 3269. The five left over belong to the reader
    // that follows, so the returned count tells the caller where to go on.
    EXPECT_EQ(feed.Feed(stream), 2 * 1632u) << "the speed byte and start word stay";
    EXPECT_EQ(feed.State(), WatchState::SEATED);
    // Once seated, the feed takes nothing more.
    EXPECT_EQ(feed.Feed(Bytes{0}), 0u);
    // The seat frame's own empty records do not replace the last match seen.
    EXPECT_TRUE(SameRecord(feed.Newest()->match.records[0], MakePatternRecord(1)));
}

TEST(WatchFeed, TheNinthIsToldThereIsNoRoom) {
    WatchFeed feed;
    EXPECT_EQ(feed.State(), WatchState::WAITING);
    feed.Feed(Frame(2, 4, 8, Empty(), Empty()));
    EXPECT_EQ(feed.State(), WatchState::FULL);
    EXPECT_FALSE(feed.Newest().has_value());
    EXPECT_EQ(feed.Place(), 4);
    // FULL is not final: a later match frame on the same feed turns it to WATCHING.
    feed.Feed(Frame(1, 3, 8, MakePatternRecord(5), MakePatternRecord(6)));
    EXPECT_EQ(feed.State(), WatchState::WATCHING) << "a place freed";
}

TEST(WatchFeed, BytesThatAreNoFrameBreakTheStream) {
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    for (const Case& damage : {Case{"magic", 0, 'X'}, Case{"version", 4, 2}, Case{"kind 0", 5, 0},
                               Case{"kind 4", 5, 4}}) {
        WatchFeed feed;
        Bytes frame = Frame(1, 1, 1, MakePatternRecord(1), MakePatternRecord(2));
        frame[damage.at] = damage.value;
        // A good frame follows the damaged one, so a feed that skipped ahead to the next good head
        // would end up WATCHING with a match. BROKEN has to last.
        feed.Feed(Join({frame, Frame(1, 1, 1, Empty(), Empty())}));
        EXPECT_EQ(feed.State(), WatchState::BROKEN) << damage.what;
        EXPECT_FALSE(feed.Newest().has_value()) << damage.what;
    }
}
