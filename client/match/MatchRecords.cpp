#include "client/match/MatchRecords.h"

#include <atomic>

std::mutex matchLock;
MatchInfo sharedMatch{};
MatchInfo viewMatch{};

static_assert(std::atomic_ref<std::int32_t>::required_alignment <= alignof(ZoneInfo),
              "the result word can be accessed atomically in place");

void InitMatchRecords() {
    // The main thread is still alone here; the lock is taken so that the writes are ordered
    // before anything the network thread does once it starts.
    std::lock_guard<std::mutex> hold(matchLock);
    for (int record = 0; record < 2; ++record) {
        sharedMatch.records[record] = MakeEmptyZoneInfo(record, 1, ZONE_PLAYING);
        viewMatch.records[record] = MakeEmptyZoneInfo(record, 1, ZONE_PLAYING);
    }
}

std::int32_t LoadOwnResult() {
    return std::atomic_ref<std::int32_t>(sharedMatch.records[0].result)
        .load(std::memory_order_acquire);
}

void StoreOwnResult(std::int32_t result) {
    std::atomic_ref<std::int32_t>(sharedMatch.records[0].result)
        .store(result, std::memory_order_release);
}
