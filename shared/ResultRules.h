#pragma once
// How the outcome of a match travels (docs/protocol.md): the server's rules over its two latest
// records, and the receiver's rule on the client. Only the values ZONE_WON (1) and ZONE_LOST (2)
// trigger a rule; any other value in an incoming record changes nothing.

#include "shared/ZoneInfo.h"

#include <cstdint>

// The server's rules over relayMatch (record 0 player 1's latest record, record 1 player 2's),
// player 1's first: a record whose result is ZONE_LOST makes the other record's result ZONE_WON.
// When both say ZONE_LOST, player 1's rule fires first, and player 2's then finds ZONE_WON, so
// player 2 wins the tie. Returns whether a rule fired, which marks the match as over.
bool ApplyServerRules(MatchInfo& relayMatch);

// The own result after an opponent record with `incomingResult` has arrived: ZONE_LOST there makes
// the own result ZONE_WON, ZONE_WON there makes it ZONE_LOST, anything else keeps `ownResult`. So a
// decided result never goes back to ZONE_PLAYING.
std::int32_t ApplyReceiverRule(std::int32_t ownResult, std::int32_t incomingResult);
