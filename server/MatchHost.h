#pragma once
// Hosting match after match with one relay: each match runs until both of its players have left,
// then the relay closes their sockets and takes the next two players from its listen queue.

#include "server/MatchRelay.h"

// Hosts `matches` matches one after another on the relay, 0 meaning without end. The relay is
// fresh (WaitForPlayers not yet called) and should not pause when a match is over
// (RelaySettings::pauseWhenOver false), or each next match would wait for the operator. Returns
// the exit status: 1 when a wait for data failed (the console has said so), 0 once the last match
// is over and its players' sockets are closed (the relay still listens until it is destroyed).
int HostMatches(MatchRelay& relay, int matches);
