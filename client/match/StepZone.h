#pragma once
// The one operation that changes the own zone (zones[0]) during play.

// Makes one step of the own zone: a pending spawn, then at most one action, then the top-out
// test. Call on the main thread after InitZones, only while the own result is ZONE_PLAYING, and
// never with matchLock held.
//
// Takes `dx` -1 (left), 0 or +1 (right), `drop` rows to fall and `rotate` quarter turns
// clockwise; of the three, only the first that is not 0 is carried out. A move or rotation that
// does not fit leaves the piece where it is; a drop that does not fit locks the piece into the
// stack and removes the full rows. When a locked block then stands in the top row, the zone has
// topped out: stateMarker STATE_TOPPED_OUT and the own result ZONE_LOST. Returns false, having
// changed nothing, when `dx` is out of range; true otherwise, whether or not the piece moved.
bool StepZone(int dx, int drop, int rotate);
