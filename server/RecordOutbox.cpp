/*
 * Holds at most two encoded records for one player, the one going out and its successor. Post
 * fills or replaces them, Flush sends what the socket takes at once, and StalledFor tells how long
 * waiting bytes have made no progress. After a failed send everything is dropped and Post does
 * nothing.
 */
#include "server/RecordOutbox.h"

void RecordOutbox::Post(const ZoneInfo& record, Clock::TimePoint now) {
    if (closed) {
        return;
    }
    if (!hasCurrent) {
        current = EncodeZoneInfo(record);
        sent = 0;
        hasCurrent = true;
        lastProgress = now;
    } else if (sent == 0) {
        // lastProgress stays as it was, so that steady posting to a socket that takes nothing does
        // not hide the stall.
        current = EncodeZoneInfo(record);
    } else {
        // Part of current is already out, and swapping it now would give the receiver a record
        // mixed from two.
        next = EncodeZoneInfo(record);
        hasNext = true;
    }
}

bool RecordOutbox::Flush(Socket socket, Clock::TimePoint now) {
    // At most the rest of the current record and then the next one: two rounds of sending.
    for (int round = 0; round < 2 && hasCurrent; ++round) {
        std::ptrdiff_t count = NetSendNow(socket, current.data() + sent, current.size() - sent);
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

Clock::Duration RecordOutbox::StalledFor(Clock::TimePoint now) const {
    return hasCurrent ? now - lastProgress : Clock::Duration::zero();
}

void RecordOutbox::Close() {
    closed = true;
    hasCurrent = false;
    hasNext = false;
    sent = 0;
}
