#pragma once
// The client's match records: where its two threads meet.
//
// sharedMatch  record 0 is the own well, record 1 the opponent's. Every access holds matchLock,
//              with one exception: the main thread reads the own result without the lock
//              (LoadOwnResult). Every write of that word therefore goes through StoreOwnResult.
// viewMatch    the main thread's private copy, drawn by the renderer; written by the publication
//              inside matchLock together with sharedMatch, read without it on the main thread.
// matchLock    the client's only lock. It is held only to copy cells and single words, never
//              across a socket, file or draw call, and never taken twice by one thread.
//
// All three are process-wide and live until the process ends. InitMatchRecords creates their
// contents at start-up, after the speed byte has arrived and before the network thread starts.

#include "shared/ZoneInfo.h"

#include <cstdint>
#include <mutex>

extern std::mutex matchLock;
extern MatchInfo sharedMatch;
extern MatchInfo viewMatch;

// Gives sharedMatch and viewMatch their initial contents: zone ids 0 and 1, all cells EMPTY_CELL,
// changed 1, result ZONE_PLAYING. Call before the network thread exists.
void InitMatchRecords();

// The own result (sharedMatch record 0), read as one indivisible 32-bit load. The main thread
// calls it without matchLock to decide whether the rules may still step.
std::int32_t LoadOwnResult();

// Writes the own result as one indivisible 32-bit store. The caller holds matchLock.
void StoreOwnResult(std::int32_t result);
