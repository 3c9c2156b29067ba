#pragma once
// A player's load on a relay, for the load test and the load benchmark: one thread sends numbered
// records at a pace, another reads what the relay passes on and notes when each of the other
// player's records arrived. Every record carries its sender's number (cell 1) and a sequence
// number (cell 0) from 1 up.

#include "platform/Socket.h"
#include "shared/ZoneInfo.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

using LoadClock = std::chrono::steady_clock;

// The record of `player` with sequence number `seq`: an empty well of zone 0, changed, playing.
ZoneInfo LoadRecord(int player, std::int32_t seq);

// One player's side of the load. The sender thread writes sentAtNs and lastSent; the reader thread
// of the other player reads sentAtNs, and its own reader alone writes the rest.
struct RecordLoad {
    // capacity bounds the sequence numbers, and so the records sent.
    RecordLoad(int player, std::size_t capacity);

    Socket socket;
    int number = 0;
    std::vector<std::atomic<std::int64_t>> sentAtNs; // by sequence number; 0 until sent
    std::atomic<std::int32_t> lastSent{0};
    std::vector<std::pair<std::int64_t, std::int64_t>> arrivals; // (sent, arrived) in ns
    std::size_t received = 0;                                    // records of any sender
    double longestGapMs = 0; // longest time without a record arriving, up to the end of the load

    // The arrivals' delays in milliseconds, in the order they came.
    std::vector<double> LatenciesMs() const;
};

std::int64_t LoadNs(LoadClock::time_point time);

// Sends records until `end`: `perSecond` of them a second, or as fast as the socket takes them
// (0). Each send time is taken once the send has returned. Stops early when a send fails or the
// sequence numbers run out.
void SendLoad(RecordLoad& self, int perSecond, LoadClock::time_point end);

// Reads every record until `end`, then until nothing has come for 300 ms; notes when each new
// record of the other player came (older ones that arrive late are not noted). A record that
// comes before its sender has noted the time gets no delay. Stops after readLimit reads in all.
void ReadLoad(RecordLoad& self, const RecordLoad& other, LoadClock::time_point end, int readLimit);

// The value at `fraction` (0 to 1) of the sorted values; -1 when there are none.
double Percentile(std::vector<double> values, double fraction);
