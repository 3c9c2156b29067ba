#pragma once
// The state of one match on the client: the match records where its two threads meet, and the
// own zone with the draws of its pieces, which only the main thread touches.
//
// A ClientRun holds one from start-up to shutdown, and the bot holds its own; nothing of a match is
// process-wide, so two matches could be played in one process. Every operation on it takes the
// match, or the part of it that it reads or writes, as a parameter.
//
// sharedMatch  record 0 is the own well, record 1 the opponent's. Every access holds matchLock,
//              with one exception: the main thread reads the own result without the lock
//              (LoadOwnResult). Every write of that word therefore goes through StoreOwnResult.
// viewMatch    the main thread's private copy, drawn by the renderer; written by the publication
//              inside matchLock together with sharedMatch, read without it on the main thread.
// matchLock    the client's only lock. It is held only to copy cells and single words, never
//              across a socket, file or draw call, and never taken twice by one thread.
// zones        the two zones (client/rules/Zone.h); zones[0] is played. Main thread only.
// pieceDraw    the state of the piece draws (client/rules/DrawPieceType.h). Main thread only.
// notes        what the network thread learns of the match's course (MatchNotes.h); every access
//              holds matchLock.
//
// A fresh Match is all zero; InitZones gives the zones their start state, and InitMatchRecords
// (MatchRecords.h) the records theirs, after the speed byte has arrived and before the network
// thread starts. The match outlives every thread that uses it.

#include "client/match/MatchNotes.h"
#include "client/rules/DrawPieceType.h"
#include "client/rules/Zone.h"
#include "shared/ZoneInfo.h"

#include <mutex>

struct Match {
    std::mutex matchLock;
    MatchInfo sharedMatch{};
    MatchInfo viewMatch{};
    Zone zones[ZONE_COUNT]{};
    PieceDraw pieceDraw;
    MatchNotes notes;
};
