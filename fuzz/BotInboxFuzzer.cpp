// libFuzzer target over the bot's receive side: any bytes as what the server sends after the
// opening, cut into receives of any size. The first byte says whether the start word is still to
// come; then each piece is a length byte followed by up to that many bytes. Every whole record goes
// through the receiver rule, and a decided result that goes back to ZONE_PLAYING aborts.

#include "bot/OpponentInbox.h"
#include "client/core/MatchRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    InitMatchRecords();
    OpponentInbox inbox((data[0] & 1) != 0);
    std::size_t at = 1;
    while (at < size) {
        const std::size_t wanted = data[at++];
        const std::span<std::uint8_t> missing = inbox.Missing();
        const std::size_t count = std::min({wanted, missing.size(), size - at});
        std::memcpy(missing.data(), data + at, count);
        at += count;
        const std::int32_t before = LoadOwnResult();
        if (inbox.Received(count)) {
            AcceptOpponentRecord(inbox.Take());
        }
        const std::int32_t after = LoadOwnResult();
        if ((before != ZONE_PLAYING && after == ZONE_PLAYING) ||
            (after != ZONE_PLAYING && after != ZONE_WON && after != ZONE_LOST)) {
            std::abort();
        }
        // A refused count must leave the inbox as it was: it still wants bytes.
        if (inbox.Missing().empty()) {
            std::abort();
        }
    }
    return 0;
}
