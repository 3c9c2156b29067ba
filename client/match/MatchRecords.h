#pragma once
// The client's match records (sharedMatch, viewMatch and matchLock, members of the Match of
// Match.h): their initial contents and the one word that is read without the lock.

#include "client/match/Match.h"
#include "shared/ZoneInfo.h"

#include <cstdint>

// Gives match.sharedMatch and match.viewMatch their initial contents: zone ids 0 and 1, all cells
// EMPTY_CELL, changed 1, result ZONE_PLAYING. Call before the network thread exists.
void InitMatchRecords(Match& match);

// The own result (sharedMatch record 0), read as one indivisible 32-bit load. The main thread
// calls it without matchLock to decide whether the rules may still step.
std::int32_t LoadOwnResult(const MatchInfo& sharedMatch);

// Writes the own result of sharedMatch as one indivisible 32-bit store. The caller holds the
// lock that guards sharedMatch (matchLock), where one guards it.
void StoreOwnResult(MatchInfo& sharedMatch, std::int32_t result);
