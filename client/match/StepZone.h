#pragma once
// The one operation that changes the own zone (zones[0] of a match) during play.

#include "client/match/Match.h"

// Makes one step of match.zones[0]: a pending spawn, then at most one action, then the top-out
// test; a spawn draws its next piece through match.pieceDraw. Call on the main thread after
// InitZones, only while the own result is ZONE_PLAYING, and never with match.matchLock held.
//
// Takes `dx` -1 (left), 0 or +1 (right), `drop` rows to fall and `rotate` quarter turns
// clockwise; of the three, only the first that is not 0 is carried out. A move or rotation that
// does not fit leaves the piece where it is; a drop that does not fit locks the piece into the
// stack and removes the full rows. When a locked block then stands in the top row, the zone has
// topped out: stateMarker STATE_TOPPED_OUT and the own result of match.sharedMatch ZONE_LOST,
// written under match.matchLock. Returns false, having
// changed nothing, when `dx` is out of range; true otherwise, whether or not the piece moved.
bool StepZone(Match& match, int dx, int drop, int rotate);
