#include "client/match/LeavingWell.h"

#include "client/match/MatchRecords.h"

#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

constexpr std::chrono::milliseconds PAUSE{1};

// Whether the network thread has taken the own record since it was last marked; marks it again
// when it has, so that a later cycle takes it once more.
bool TakenAndMarkedAgain(Match& match) {
    std::lock_guard<std::mutex> hold(match.matchLock);
    ZoneInfo& own = match.sharedMatch.records[0];
    if (own.changed != 0) {
        return false;
    }
    own.changed = 1;
    return true;
}

} // namespace

bool SendLeavingWell(Match& match, Clock& clock, std::chrono::milliseconds wait) {
    if (LoadOwnResult(match.sharedMatch) != ZONE_PLAYING) {
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(match.matchLock);
        ZoneInfo& own = match.sharedMatch.records[0];
        std::copy(std::begin(match.zones[0].cells), std::end(match.zones[0].cells),
                  std::begin(own.cells));
        own.changed = 1;
    }
    const Clock::TimePoint end = clock.Now() + wait;
    int takes = 0;
    for (auto pauses = wait.count(); pauses > 0 && clock.Now() < end; --pauses) {
        clock.Sleep(PAUSE);
        takes += TakenAndMarkedAgain(match) ? 1 : 0;
        if (takes == 2) {
            return true;
        }
    }
    return false;
}
