#pragma once
// The one operation that changes the own zone (zones[0]) during play.

// Makes one step of the own zone. Call on the main thread after InitZones, only while the own
// result is ZONE_PLAYING, and never with matchLock held.
//
// `dx` -1 (left), 0 or +1 (right); any other value returns false and changes nothing, not even a
// due spawn. Otherwise, in this order: a due spawn places nextType at column 3, row -2, rotation 0
// without a fit test and draws the next type; then exactly one action, the first that is asked
// for: a sideways move by `dx`, a drop by `drop` rows (which locks the piece when it does not fit,
// removing full rows), or `rotate` quarter turns clockwise. A move or rotation that does not fit
// is dropped. Last, a locked block in the top row tops the zone out: stateMarker 2 and the own
// result ZONE_LOST, written under matchLock. Returns true whether or not the action was made.
bool StepZone(int dx, int drop, int rotate);
