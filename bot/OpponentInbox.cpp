/*
 * Received bytes fill one fixed buffer, whose current message length depends on whether the start
 * word is still due; completed records are decoded, then merged into the shared match under its
 * lock.
 */
#include "bot/OpponentInbox.h"

#include "client/core/MatchRecords.h"
#include "shared/Protocol.h"
#include "shared/ResultRules.h"

#include <algorithm>
#include <iterator>
#include <mutex>

OpponentInbox::OpponentInbox(bool pending) : startWordPending(pending) {}

std::size_t OpponentInbox::MessageSize() const {
    return startWordPending ? START_WORD_BYTES : ZONE_INFO_BYTES;
}

std::span<std::uint8_t> OpponentInbox::Missing() {
    return std::span<std::uint8_t>(buffer).subspan(filled, MessageSize() - filled);
}

bool OpponentInbox::Received(std::size_t count) {
    // `filled` never exceeds the message size, so this unsigned subtraction cannot wrap.
    if (count > MessageSize() - filled) {
        return false;
    }
    filled += count;
    if (filled < MessageSize()) {
        return false;
    }
    if (startWordPending) {
        // Only the start word's arrival matters, never its value.
        startWordPending = false;
        filled = 0;
        return false;
    }
    return true;
}

ZoneInfo OpponentInbox::Take() {
    filled = 0;
    return DecodeZoneInfo(buffer);
}

void AcceptOpponentRecord(const ZoneInfo& incoming) {
    std::lock_guard<std::mutex> hold(matchLock);
    std::copy(std::begin(incoming.cells), std::end(incoming.cells),
              std::begin(sharedMatch.records[1].cells));
    // Reading the own result and storing the new one stay within one hold of the lock.
    StoreOwnResult(ApplyReceiverRule(sharedMatch.records[0].result, incoming.result));
}
