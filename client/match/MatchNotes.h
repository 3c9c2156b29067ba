#pragma once
// What the network thread learns about the course of a match beyond the wells and the result, for
// the main thread to act on and to show: a start word that came after the match had begun without
// it, and an opponent who left an undecided match. Members of the Match (Match.h), guarded by its
// matchLock: the network thread sets them, the main thread reads them (TakeMatchNotes).

#include "shared/ZoneInfo.h"

#include <cstdint>

struct MatchNotes {
    // The start word had not come when the match began (the player went on alone), and has come
    // since: the opponent is there and the match really starts now. Set by the network thread;
    // cleared by the main thread once it has started the own well afresh.
    bool lateStartCame = false;
    // The win came from a record that says the opponent lost on a well that never topped out:
    // the server wrote that loss for a player whose connection ended. Set once; never cleared.
    bool opponentLeft = false;
};

// Whether an opponent record tells that the opponent left an undecided match, as the server tells
// it (docs/protocol.md): the record says ZONE_LOST, the own result was still ZONE_PLAYING, and the
// well has no block in its top row. A player who tops out always has a locked block there, and the
// well it sends with its loss shows it (a lock that clears rows never tops out); a player who left
// has no locked block there, as it never topped out. A client whose window is closed mid-match
// sends its stack without the falling piece as its last well (LeavingWell.h); only a leaver that
// ended otherwise (killed, its link cut) while its falling piece stood in the top row is taken for
// one who topped out. Pure.
bool TellsOpponentLeft(std::int32_t ownResultBefore, const ZoneInfo& opponentRecord);
