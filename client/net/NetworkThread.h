#pragma once
// The network thread: the client's only worker thread, and after the handshake the only user of
// serverSocket.
//
// Every cycle (about 15 ms) it takes the own record from sharedMatch under matchLock and sends it
// when it was marked changed, then takes in at most one opponent record without waiting for one:
// its cells become sharedMatch record 1 and its result goes through the receiver rule into the own
// result. A failed send or receive ends the process with status 0, a failed select with status 1.
// The shutdown stops the thread first (StopNetworkThread), so that closing the socket under it
// never ends a normal close with another status.

#include "platform/Socket.h"
#include "shared/ZoneInfo.h"

#include <chrono>
#include <functional>

using SleepFunction = std::function<void(std::chrono::milliseconds)>;

constexpr std::chrono::milliseconds NETWORK_CYCLE_PAUSE{15};

// One connection's state across cycles.
struct NetworkLink {
    Socket socket;
    MatchInfo* match = nullptr; // sharedMatch
    ZoneInfo outgoingRecord{};
    ZoneInfo incomingRecord{};
    // The start word had not come when the match began. If it comes later, its four bytes stand
    // before the first record; they are taken off the stream first so that records stay aligned.
    bool startWordPending = false;
};

enum class NetworkCycleResult {
    GOING_ON,
    SEND_FAILED,   // ends the process with status 0
    SELECT_FAILED, // ends the process with status 1
    RECV_FAILED,   // ends the process with status 0
};

// A fresh link: outgoingRecord's zoneId is 0 and stays so.
NetworkLink MakeNetworkLink(Socket socket, MatchInfo* match, bool startWordPending);

// One cycle without its pause: take and send the own record if changed, then take in at most one
// message if one has begun to arrive. Locks matchLock only to copy, never across a socket call.
NetworkCycleResult RunNetworkCycle(NetworkLink& link);

// The exit status that ends the process after a cycle's failure.
int ExitStatusFor(NetworkCycleResult result);

// Starts the thread on serverSocket with the given sharedMatch. `sleep` paces the cycles (bound to
// the real clock by the program; tests pass their own). False when the thread cannot be started.
bool StartNetworkThread(MatchInfo* match, bool startWordPending, SleepFunction sleep);

// Brings a running thread to an end and waits for it: it wakes a send or receive that blocks (the
// socket is shut down, not closed) and the thread leaves at its next step without ending the
// process. Call before serverSocket is closed. Does nothing when no thread runs.
void StopNetworkThread();
