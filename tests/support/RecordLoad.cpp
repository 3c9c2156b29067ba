/*
 * Measures how long records take from one player to the other. SendLoad stores each send time
 * under the record's sequence number, and the other player's ReadLoad looks it up by the number
 * that arrives, so both sides must use the same clock. The two may run at once, since the send
 * times they share are atomic.
 */
#include "tests/support/RecordLoad.h"

#include "shared/MessageIo.h"
#include "tests/support/NetTestKit.h"

#include <algorithm>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

double MillisecondsBetween(LoadClock::time_point from, LoadClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

ZoneInfo LoadRecord(int player, std::int32_t seq) {
    ZoneInfo record = MakeEmptyZoneInfo(0, 1, ZONE_PLAYING);
    record.cells[0] = seq;
    record.cells[1] = player;
    return record;
}

// The send times start at 0, meaning not sent. Atomics cannot be moved, so the vector gets its
// full size here and must not grow later.
RecordLoad::RecordLoad(int player, std::size_t capacity) : number(player), sentAtNs(capacity) {}

std::vector<double> RecordLoad::LatenciesMs() const {
    std::vector<double> latencies;
    for (const auto& [sent, arrived] : arrivals) {
        latencies.push_back(static_cast<double>(arrived - sent) / 1e6);
    }
    return latencies;
}

std::int64_t LoadNs(LoadClock::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

void SendLoad(RecordLoad& self, int perSecond, LoadClock::time_point end) {
    const auto period = perSecond > 0 ? std::chrono::nanoseconds(1s) / perSecond : 0ns;
    const auto limit = static_cast<std::int32_t>(self.sentAtNs.size());
    LoadClock::time_point next = LoadClock::now();
    for (std::int32_t seq = 1; seq < limit; ++seq) {
        if (LoadClock::now() >= end) {
            return;
        }
        if (perSecond > 0) {
            std::this_thread::sleep_until(next);
            // Counted from the planned time, not from now, so a late send is made up by shorter
            // waits. At 50 a second the period is 20 ms.
            next += period;
        }
        if (!SendZoneInfo(self.socket, LoadRecord(self.number, seq))) {
            return;
        }
        self.sentAtNs[static_cast<std::size_t>(seq)].store(LoadNs(LoadClock::now()));
        self.lastSent.store(seq);
    }
}

void ReadLoad(RecordLoad& self, const RecordLoad& other, LoadClock::time_point end, int readLimit) {
    const auto limit = static_cast<std::int32_t>(other.sentAtNs.size());
    std::int32_t newest = 0;
    LoadClock::time_point last = LoadClock::now();
    // Waits that time out count towards readLimit too, not only records.
    for (int read = 0; read < readLimit; ++read) {
        const bool late = LoadClock::now() >= end;
        // The short wait lets the loop notice the end soon; after it, one silent wait of 300 ms
        // finishes the reading.
        std::optional<ZoneInfo> record = RecvRecordWithin(self.socket, late ? 300 : 100);
        if (!record) {
            if (late) {
                break;
            }
            continue;
        }
        const LoadClock::time_point now = LoadClock::now();
        self.longestGapMs = std::max(self.longestGapMs, MillisecondsBetween(last, now));
        last = now;
        ++self.received;
        const std::int32_t seq = record->cells[0];
        // Until the other player has sent, its empty record arrives (cell 1 is then empty).
        if (record->cells[1] == other.number && seq > newest && seq < limit) {
            newest = seq;
            const std::int64_t sent = other.sentAtNs[static_cast<std::size_t>(seq)].load();
            const std::int64_t arrived = LoadNs(now);
            // A send time still at 0 is replaced by the arrival time, which makes the delay 0
            // instead of a huge number.
            self.arrivals.emplace_back(sent == 0 ? arrived : sent, arrived);
        }
    }
    // Up to the end of the load only: after it nothing is sent, so nothing comes.
    const LoadClock::time_point stop = std::min(LoadClock::now(), end);
    // Counts the silence after the last record: one at 4.8 s with the end at 5.0 s gives 200 ms.
    // If the last came after the end, the inner max makes this 0.
    self.longestGapMs =
        std::max(self.longestGapMs, MillisecondsBetween(last, std::max(stop, last)));
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    // The index is rounded down: with 10 values, 0.95 gives 8.55 and so index 8, the ninth
    // smallest. A fraction above 1 could reach past the end.
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}
