#pragma once
// One cycle of the record exchange with the server, without its pause: the client's network
// thread runs it about every 15 ms, and the bot, which plays on one thread, runs the same cycle
// between its own steps.
//
// Each cycle takes the own record from the match records and sends it when it was marked changed,
// then takes in whatever the server has sent by then without waiting for more: a record the server
// stops sending half-way never holds up the own sends. At most one whole record is applied per
// cycle, the newest that has come, with a loss in a record it replaced carried over
// (shared/RecordStream.h): its cells become the opponent's well (record 1) and its result goes
// through the receiver rule into the own result (record 0).

#include "client/match/Match.h"
#include "platform/Socket.h"
#include "shared/RecordStream.h"
#include "shared/ZoneInfo.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

// Most bytes taken in from the server in one cycle; the rest waits in the connection for the next.
constexpr std::size_t NETWORK_RECEIVE_LIMIT_BYTES = 1u << 20;

// The link to the server: its socket, and the state of the record exchange across cycles. The
// client's run holds one from the connection on (ConnectToServer fills serverSocket; the start of
// the network thread makes the rest with MakeNetworkLink); the bot holds one per match.
struct NetworkLink {
    Socket serverSocket;
    MatchInfo* match = nullptr; // the sharedMatch of the match played
    // Held while the match records are copied: matchLock, where the records are shared between
    // threads; none (null) for a program that runs the cycle on the records' only thread.
    std::mutex* lock = nullptr;
    // Where the cycle notes a late start word and an opponent who left, under lock; none (null)
    // for a program that does not look.
    MatchNotes* notes = nullptr;
    ZoneInfo outgoingRecord{};
    // The server's bytes. When the start word had not come when the match began, its four bytes
    // stand before the first record and are dropped first, so that records stay aligned.
    RecordStream incoming{RecordKeeping::NEWEST};
    bool serverClosed = false; // the server has closed its end: no more records will come
    // The record applied last, as taken in (for the bot's journal), and how many opponent records
    // have been applied so far (wraps; the network thread wakes the frame loop when it moves).
    ZoneInfo lastApplied{};
    std::uint32_t recordsApplied = 0;
};

enum class NetworkCycleResult {
    GOING_ON,
    SEND_FAILED,   // ends the client with status 0
    SELECT_FAILED, // ends the client with status 1
    RECV_FAILED,   // ends the client with status 0
};

// A fresh link on match.sharedMatch that copies under match.matchLock and notes into match.notes:
// outgoingRecord's zoneId is 0 and stays so.
NetworkLink MakeNetworkLink(Socket socket, Match& match, bool startWordPending);

// One cycle: take and send the own record if changed, then take in what has arrived and apply the
// newest whole record, if any. A start word that completes in this cycle after the match began
// without it sets notes->lateStartCame; a record that tells that the opponent left
// (TellsOpponentLeft) sets notes->opponentLeft. Holds link.lock only to copy, never across a socket
// call. A closed connection is no failure here: it sets serverClosed, and the cycles go on until a
// send fails.
NetworkCycleResult RunNetworkCycle(NetworkLink& link);

// The exit status that ends the client after a cycle's failure.
int ExitStatusFor(NetworkCycleResult result);
