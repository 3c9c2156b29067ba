#include "server/MatchHost.h"

int HostMatches(MatchRelay& relay, int matches) {
    for (int hosted = 0; matches == 0 || hosted < matches; ++hosted) {
        relay.SetNextMatchFollows(matches == 0 || hosted + 1 < matches);
        relay.WaitForPlayers();
        // Looked at before each cycle: with both players gone a cycle would only wait its whole
        // limit on no socket at all.
        while (!relay.BothPlayersGone()) {
            if (!relay.RunCycle()) {
                return 1;
            }
        }
        // Also after the last match: its players see their connections end at once.
        relay.NextMatch();
    }
    return 0;
}
