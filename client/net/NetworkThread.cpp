#include "client/net/NetworkThread.h"

#include "platform/ProcessExit.h"

#include <system_error>

namespace {

void NetworkThreadMain(NetworkLink* link, Clock* clock, const std::atomic<bool>& stopRequested) {
    while (!stopRequested.load()) {
        clock->Sleep(NETWORK_CYCLE_PAUSE);
        if (stopRequested.load()) {
            return;
        }
        const NetworkCycleResult result = RunNetworkCycle(*link);
        if (result != NetworkCycleResult::GOING_ON && !stopRequested.load()) {
            // Ends the process at once, whatever the main thread is doing: nothing is released,
            // and no destructor or library clean-up runs under a main thread that may be drawing.
            EndProcessNow(ExitStatusFor(result));
        }
    }
}

} // namespace

bool StartNetworkThread(NetworkThread& network, NetworkLink& link, Clock& clock) {
    network.stopRequested.store(false);
    try {
        network.thread =
            std::thread(NetworkThreadMain, &link, &clock, std::cref(network.stopRequested));
    } catch (const std::system_error&) {
        return false;
    }
    return network.thread.joinable();
}

void StopNetworkThread(NetworkThread& network, const NetworkLink& link) {
    if (!network.thread.joinable()) {
        return;
    }
    network.stopRequested.store(true);
    NetShutdown(link.serverSocket);
    network.thread.join();
}
