/*
 * Runs one exchange with the server: the own record is copied out under the lock and sent when it
 * was marked changed, then what has arrived is read and an opponent record applied. Sending and
 * receiving work on the link's own buffers outside the lock, so a slow socket does not hold up the
 * main thread. The link keeps its state from one cycle to the next.
 */
#include "client/net/NetworkCycle.h"

#include "client/match/MatchRecords.h"
#include "shared/MessageIo.h"
#include "shared/Protocol.h"
#include "shared/ResultRules.h"

#include <algorithm>
#include <iterator>

namespace {

std::unique_lock<std::mutex> Hold(std::mutex* lock) {
    // Without a mutex the returned lock owns nothing, so the same code serves a link that has
    // none.
    return lock != nullptr ? std::unique_lock<std::mutex>(*lock) : std::unique_lock<std::mutex>();
}

// Copies the own cells, changed and result in one critical section, so that a record holds a well
// and a result of one moment and a change marked after it stays marked for the next cycle.
void TakeOwnRecord(NetworkLink& link) {
    const std::unique_lock<std::mutex> hold = Hold(link.lock);
    ZoneInfo& own = link.match->records[0];
    std::copy(std::begin(own.cells), std::end(own.cells), std::begin(link.outgoingRecord.cells));
    link.outgoingRecord.changed = own.changed;
    own.changed = 0;
    link.outgoingRecord.result = own.result;
}

void StoreOpponentRecord(NetworkLink& link, const ZoneInfo& incoming) {
    const std::unique_lock<std::mutex> hold = Hold(link.lock);
    ZoneInfo& opponent = link.match->records[1];
    std::copy(std::begin(incoming.cells), std::end(incoming.cells), std::begin(opponent.cells));
    // The incoming result is not kept in record 1; it only feeds the rule that settles the own
    // result.
    StoreOwnResult(*link.match, ApplyReceiverRule(link.match->records[0].result, incoming.result));
    ++link.recordsApplied;
}

} // namespace

NetworkLink MakeNetworkLink(Socket socket, Match& match, bool startWordPending) {
    NetworkLink link;
    link.serverSocket = socket;
    link.match = &match.sharedMatch;
    link.lock = &match.matchLock;
    link.outgoingRecord.zoneId = 0;
    link.incoming = RecordStream(RecordKeeping::NEWEST, startWordPending ? START_WORD_BYTES : 0);
    return link;
}

NetworkCycleResult RunNetworkCycle(NetworkLink& link) {
    TakeOwnRecord(link);
    if (link.outgoingRecord.changed == 1 && !SendZoneInfo(link.serverSocket, link.outgoingRecord)) {
        return NetworkCycleResult::SEND_FAILED;
    }
    bool readable = false;
    const int ready = NetSelectReadable(&link.serverSocket, 1, &readable, 0);
    if (ready < 0) {
        return NetworkCycleResult::SELECT_FAILED;
    }
    if (ready == 0 || !readable) {
        return NetworkCycleResult::GOING_ON;
    }
    const StreamReceive received =
        link.incoming.ReceiveNow(link.serverSocket, NETWORK_RECEIVE_LIMIT_BYTES);
    if (received == StreamReceive::FAILED) {
        return NetworkCycleResult::RECV_FAILED;
    }
    // No return here: a whole record that came before the close is still applied below, and the
    // caller learns of the close from serverClosed, as the cycle still returns GOING_ON.
    if (received == StreamReceive::CLOSED) {
        // A record the server had begun can never be completed.
        link.incoming.DiscardPartial();
        link.serverClosed = true;
    }
    if (link.incoming.HasRecord()) {
        StoreOpponentRecord(link, link.incoming.Take());
    }
    return NetworkCycleResult::GOING_ON;
}

int ExitStatusFor(NetworkCycleResult result) {
    // Only a failed select gives 1; a failed send or receive ends with 0.
    return result == NetworkCycleResult::SELECT_FAILED ? 1 : 0;
}
