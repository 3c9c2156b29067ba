#include "client/net/NetworkThread.h"

#include "client/net/ServerLink.h"
#include "platform/ProcessExit.h"

#include <atomic>
#include <system_error>
#include <thread>

namespace {

// Never destroyed: a process that ends through exit() while the thread runs (a library that ends
// the program on a fatal error of its own) must not meet the destructor of a joinable std::thread,
// which aborts the process.
std::thread& NetworkThreadObject() {
    static auto* thread = new std::thread();
    return *thread;
}
std::atomic<bool> stopRequested{false};

void NetworkThreadMain(NetworkLink link, Clock* clock) {
    while (!stopRequested.load()) {
        clock->Sleep(NETWORK_CYCLE_PAUSE);
        if (stopRequested.load()) {
            return;
        }
        const NetworkCycleResult result = RunNetworkCycle(link);
        if (result != NetworkCycleResult::GOING_ON && !stopRequested.load()) {
            // Ends the process at once, whatever the main thread is doing: nothing is released,
            // and no destructor or library clean-up runs under a main thread that may be drawing.
            EndProcessNow(ExitStatusFor(result));
        }
    }
}

} // namespace

bool StartNetworkThread(MatchInfo* match, bool startWordPending, Clock& clock) {
    stopRequested.store(false);
    NetworkLink link = MakeNetworkLink(serverSocket, match, startWordPending);
    try {
        NetworkThreadObject() = std::thread(NetworkThreadMain, link, &clock);
    } catch (const std::system_error&) {
        return false;
    }
    return NetworkThreadObject().joinable();
}

void StopNetworkThread() {
    std::thread& thread = NetworkThreadObject();
    if (!thread.joinable()) {
        return;
    }
    stopRequested.store(true);
    NetShutdown(serverSocket);
    thread.join();
}
