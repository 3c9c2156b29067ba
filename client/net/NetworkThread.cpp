#include "client/net/NetworkThread.h"

#include "client/core/MatchRecords.h"
#include "client/net/ServerLink.h"
#include "platform/ProcessExit.h"
#include "shared/MessageIo.h"
#include "shared/ResultRules.h"

#include <algorithm>
#include <atomic>
#include <mutex>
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

// Copies the own cells, changed and result in one critical section, so that a record holds a well
// and a result of one moment and a change marked after it stays marked for the next cycle.
void TakeOwnRecord(NetworkLink& link) {
    std::lock_guard<std::mutex> hold(matchLock);
    ZoneInfo& own = link.match->records[0];
    std::copy(std::begin(own.cells), std::end(own.cells), std::begin(link.outgoingRecord.cells));
    link.outgoingRecord.changed = own.changed;
    own.changed = 0;
    link.outgoingRecord.result = own.result;
}

void StoreOpponentRecord(NetworkLink& link) {
    std::lock_guard<std::mutex> hold(matchLock);
    ZoneInfo& opponent = link.match->records[1];
    std::copy(std::begin(link.incomingRecord.cells), std::end(link.incomingRecord.cells),
              std::begin(opponent.cells));
    StoreOwnResult(ApplyReceiverRule(link.match->records[0].result, link.incomingRecord.result));
}

// Reads the message that has begun to arrive: the late start word, or one record.
NetworkCycleResult TakeIncoming(NetworkLink& link) {
    if (link.startWordPending) {
        std::int32_t startWord = 0;
        RecvStatus status = RecvStartWord(link.socket, startWord);
        if (status == RecvStatus::FAILED) {
            return NetworkCycleResult::RECV_FAILED;
        }
        link.startWordPending = status != RecvStatus::WHOLE;
        return NetworkCycleResult::GOING_ON;
    }
    RecvStatus status = RecvZoneInfo(link.socket, link.incomingRecord);
    if (status == RecvStatus::FAILED) {
        return NetworkCycleResult::RECV_FAILED;
    }
    // A closed connection delivers nothing; the thread goes on until a send fails.
    if (status == RecvStatus::WHOLE) {
        StoreOpponentRecord(link);
    }
    return NetworkCycleResult::GOING_ON;
}

void NetworkThreadMain(NetworkLink link, const SleepFunction& sleep) {
    while (!stopRequested.load()) {
        sleep(NETWORK_CYCLE_PAUSE);
        if (stopRequested.load()) {
            return;
        }
        NetworkCycleResult result = RunNetworkCycle(link);
        if (result != NetworkCycleResult::GOING_ON && !stopRequested.load()) {
            // Ends the process at once, whatever the main thread is doing: nothing is released,
            // and no destructor or library clean-up runs under a main thread that may be drawing.
            EndProcessNow(ExitStatusFor(result));
        }
    }
}

} // namespace

NetworkLink MakeNetworkLink(Socket socket, MatchInfo* match, bool startWordPending) {
    NetworkLink link;
    link.socket = socket;
    link.match = match;
    link.outgoingRecord.zoneId = 0;
    link.startWordPending = startWordPending;
    return link;
}

NetworkCycleResult RunNetworkCycle(NetworkLink& link) {
    TakeOwnRecord(link);
    if (link.outgoingRecord.changed == 1 && !SendZoneInfo(link.socket, link.outgoingRecord)) {
        return NetworkCycleResult::SEND_FAILED;
    }
    bool readable = false;
    int ready = NetSelectReadable(&link.socket, 1, &readable, 0);
    if (ready < 0) {
        return NetworkCycleResult::SELECT_FAILED;
    }
    if (ready == 0 || !readable) {
        return NetworkCycleResult::GOING_ON;
    }
    return TakeIncoming(link);
}

int ExitStatusFor(NetworkCycleResult result) {
    return result == NetworkCycleResult::SELECT_FAILED ? 1 : 0;
}

bool StartNetworkThread(MatchInfo* match, bool startWordPending, SleepFunction sleep) {
    stopRequested.store(false);
    NetworkLink link = MakeNetworkLink(serverSocket, match, startWordPending);
    try {
        NetworkThreadObject() = std::thread(NetworkThreadMain, link, std::move(sleep));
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
