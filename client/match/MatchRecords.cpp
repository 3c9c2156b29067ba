#include "client/match/MatchRecords.h"

#include <atomic>

static_assert(std::atomic_ref<std::int32_t>::required_alignment <= alignof(ZoneInfo),
              "the result word can be accessed atomically in place");

void InitMatchRecords(Match& match) {
    // The main thread is still alone here; the lock is taken so that the writes are ordered
    // before anything the network thread does once it starts.
    std::lock_guard<std::mutex> hold(match.matchLock);
    for (int record = 0; record < 2; ++record) {
        match.sharedMatch.records[record] = MakeEmptyZoneInfo(record, 1, ZONE_PLAYING);
        match.viewMatch.records[record] = MakeEmptyZoneInfo(record, 1, ZONE_PLAYING);
    }
}

std::int32_t LoadOwnResult(const MatchInfo& sharedMatch) {
    // A load changes nothing; atomic_ref only takes the word as a modifiable object, and the
    // records of a match are never const objects.
    auto& result = const_cast<std::int32_t&>(sharedMatch.records[0].result);
    return std::atomic_ref<std::int32_t>(result).load(std::memory_order_acquire);
}

void StoreOwnResult(MatchInfo& sharedMatch, std::int32_t result) {
    std::atomic_ref<std::int32_t>(sharedMatch.records[0].result)
        .store(result, std::memory_order_release);
}
