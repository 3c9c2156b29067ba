/*
 * Settles a match outcome by assigning result fields and nothing else; the server's two checks run
 * one after the other, so the second reads what the first may have just written.
 */
#include "shared/ResultRules.h"

bool ApplyServerRules(MatchInfo& relayMatch) {
    ZoneInfo& player1 = relayMatch.records[0];
    ZoneInfo& player2 = relayMatch.records[1];
    bool fired = false;
    if (player1.result == ZONE_LOST) {
        player2.result = ZONE_WON;
        fired = true;
    }
    if (player2.result == ZONE_LOST) {
        player1.result = ZONE_WON;
        fired = true;
    }
    return fired;
}

std::int32_t ApplyReceiverRule(std::int32_t ownResult, std::int32_t incomingResult) {
    if (incomingResult == ZONE_LOST) {
        return ZONE_WON;
    }
    if (incomingResult == ZONE_WON) {
        return ZONE_LOST;
    }
    return ownResult;
}
