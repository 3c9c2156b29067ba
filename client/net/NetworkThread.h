#pragma once
// The network thread: the client's only worker thread, and after the handshake the only user of
// the run's NetworkLink and its serverSocket.
//
// Every cycle (about 15 ms) it runs RunNetworkCycle (client/net/NetworkCycle.h) on the run's
// sharedMatch under its matchLock: the own record goes out when it was marked changed, and the
// newest opponent record that has come is taken in without waiting for one. A failed send or
// receive ends the process with status 0, a failed select with status 1; a server that has closed
// its end ends nothing until a send fails. The shutdown stops the thread first (StopNetworkThread),
// so that closing the socket under it never ends a normal close with another status.

#include "client/net/NetworkCycle.h"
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
    std::thread thread;
    std::atomic<bool> stopRequested{false};
};

// Starts the thread into network, cycling on link: its serverSocket and the match records it was
// made for (MakeNetworkLink). The cycles are paced by sleeps on `clock` (RealClock in the program;
// tests pass their own). Both must outlive the thread, and while it runs nothing else touches the
// link but StopNetworkThread. False when the thread cannot be started.
bool StartNetworkThread(NetworkThread& network, NetworkLink& link, Clock& clock);

// Brings a running thread to an end and waits for it: it wakes a send or receive that blocks (the
// socket is shut down, not closed) and the thread leaves at its next step without ending the
// process. Call before link.serverSocket is closed, with the link the thread was started on. Does
// nothing when no thread runs.
void StopNetworkThread(NetworkThread& network, const NetworkLink& link);
