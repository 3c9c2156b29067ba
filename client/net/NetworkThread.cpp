#include "client/net/NetworkThread.h"

#include "platform/ProcessExit.h"

#include <system_error>

namespace {

// Runs one cycle and reports an applied record; ends the process on a failure, unless the thread
// is being stopped (the shutdown of the socket makes its calls fail).
void CycleOnce(NetworkLink& link, const NetworkThread& network) {
    const std::uint32_t appliedBefore = link.recordsApplied;
    const NetworkCycleResult result = RunNetworkCycle(link);
    if (result != NetworkCycleResult::GOING_ON && !network.stopRequested.load()) {
        // Ends the process at once, whatever the main thread is doing: nothing is released,
        // and no destructor or library clean-up runs under a main thread that may be drawing.
        EndProcessNow(ExitStatusFor(result));
    }
    if (link.recordsApplied != appliedBefore && network.recordApplied != nullptr) {
        network.recordApplied();
    }
}

void FixedPaceMain(NetworkLink* link, Clock* clock, const NetworkThread* network) {
    while (!network->stopRequested.load()) {
        clock->Sleep(NETWORK_CYCLE_PAUSE);
        if (network->stopRequested.load()) {
            return;
        }
        CycleOnce(*link, *network);
    }
}

// Waits for the server's bytes, a ring or the cycle's time, then cycles. A server that has closed
// its end keeps its socket readable for ever, so it is no longer waited on: the cycles then come
// with the rings and the time alone.
void EventPaceMain(NetworkLink* link, const NetworkThread* network) {
    const int limitMs = static_cast<int>(network->longestWait.count());
    while (!network->stopRequested.load()) {
        NetWaitItem server;
        server.socket = link->serverSocket;
        server.read = !link->serverClosed;
        bool rung = false;
        const int ready = NetWaitOrWakeup(&server, 1, network->wakeup, limitMs, &rung);
        if (network->stopRequested.load()) {
            return;
        }
        if (ready < 0) {
            EndProcessNow(ExitStatusFor(NetworkCycleResult::SELECT_FAILED));
        }
        CycleOnce(*link, *network);
    }
}

} // namespace

bool StartNetworkThread(NetworkThread& network, NetworkLink& link, Clock& clock) {
    network.stopRequested.store(false);
    if (network.pace == ClientPace::EVENTS && !NetOpenWakeup(network.wakeup)) {
        return false;
    }
    try {
        if (network.pace == ClientPace::EVENTS) {
            network.thread = std::thread(EventPaceMain, &link, &network);
        } else {
            network.thread = std::thread(FixedPaceMain, &link, &clock, &network);
        }
    } catch (const std::system_error&) {
        NetCloseWakeup(network.wakeup);
        return false;
    }
    return network.thread.joinable();
}

void WakeNetworkThread(const NetworkThread& network) {
    NetRingWakeup(network.wakeup);
}

void StopNetworkThread(NetworkThread& network, const NetworkLink& link) {
    if (!network.thread.joinable()) {
        return;
    }
    network.stopRequested.store(true);
    NetShutdown(link.serverSocket);
    NetRingWakeup(network.wakeup);
    network.thread.join();
    NetCloseWakeup(network.wakeup);
}
