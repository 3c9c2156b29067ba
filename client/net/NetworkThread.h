#pragma once
// The network thread: the client's only worker thread, and after the handshake the only user of
// the run's NetworkLink and its serverSocket.
//
// Each cycle runs RunNetworkCycle (client/net/NetworkCycle.h) on the run's sharedMatch under its
// matchLock: the own record goes out when it was marked changed, and the newest opponent record
// that has come is taken in without waiting for one. How the cycles are paced (ClientPace.h): by
// default a cycle runs as soon as the server's socket has something to read, the frame loop rings
// the thread (WakeNetworkThread, once it has published a change), or NETWORK_CYCLE_PAUSE has
// passed since the last one; with ClientPace::FIXED_15 it runs after a sleep of
// NETWORK_CYCLE_PAUSE, whatever comes meanwhile. A failed send or receive ends the process with
// status 0, a failed select or wait with status 1; a server that has closed its end ends nothing
// until a send fails. The shutdown stops the thread first (StopNetworkThread), so that closing the
// socket under it never ends a normal close with another status.

#include "client/net/ClientPace.h"
#include "client/net/NetworkCycle.h"
#include "platform/NetWakeup.h"
#include "shared/Clock.h"
#include "shared/ZoneInfo.h"

#include <atomic>
#include <chrono>
#include <thread>

constexpr std::chrono::milliseconds NETWORK_CYCLE_PAUSE{15};

// The network thread of one run and its request to stop. The run owns one from before
// StartNetworkThread until after StopNetworkThread, and keeps it on the main thread's stack: a
// process that ends through exit() while the thread runs (a library that ends the program on a
// fatal error of its own) unwinds no stack, and so never meets the destructor of a joinable
// std::thread, which would abort it.
struct NetworkThread {
    // Set before StartNetworkThread, read by the thread.
    ClientPace pace = ClientPace::EVENTS;
    // Called on the network thread each time a cycle has applied an opponent record (may be null):
    // the client's end of the frame loop's pause (WndWakeFrameWait). Must not block.
    void (*recordApplied)() = nullptr;
    // The longest wait between two cycles by default: NETWORK_CYCLE_PAUSE in the program; a test
    // lengthens it, so that only a ring or an arrival can have started a cycle it waits for.
    std::chrono::milliseconds longestWait = NETWORK_CYCLE_PAUSE;

    std::thread thread;
    std::atomic<bool> stopRequested{false};
    // Rung by WakeNetworkThread and by the stop; open while the thread runs with
    // ClientPace::EVENTS.
    NetWakeup wakeup;
};

// Starts the thread into network, cycling on link: its serverSocket and the match records it was
// made for (MakeNetworkLink), at network.pace. With ClientPace::FIXED_15 the cycles are paced by
// sleeps on `clock` (RealClock in the program; tests pass their own); by default by waits on the
// socket and the wake-up of at most NETWORK_CYCLE_PAUSE each, which the socket layer times. Both
// must outlive the thread, and while it runs nothing else touches the link but StopNetworkThread.
// False when the thread or its wake-up cannot be made (nothing runs then).
bool StartNetworkThread(NetworkThread& network, NetworkLink& link, Clock& clock);

// Main thread, any time from StartNetworkThread to StopNetworkThread: asks for a cycle now, for a
// change just published into the own record. Never blocks. Does nothing with ClientPace::FIXED_15,
// whose cycles keep their sleep, and when no thread runs.
void WakeNetworkThread(const NetworkThread& network);

// Brings a running thread to an end and waits for it: it wakes a send or receive that blocks (the
// socket is shut down, not closed) and a wait, and the thread leaves at its next step without
// ending the process. Call before link.serverSocket is closed, with the link the thread was started
// on. Does nothing when no thread runs.
void StopNetworkThread(NetworkThread& network, const NetworkLink& link);
