#pragma once
// A wake-up for a thread that waits on sockets: another thread rings it, and the waiting thread's
// NetWaitOrWakeup returns at once, where it would otherwise wait for its sockets or its time limit.
//
// One backend implements it beside its sockets: platform/sdl (a pipe, whose read end the wait
// watches with the sockets), platform/win32 (a UDP socket bound to the loopback address and
// connected to itself, which a ring sends one byte) and platform/fake (a flag that the scripted
// waits look at). No native handle leaves the backend. None of these calls throws.

#include "platform/Socket.h"

#include <cstdint>

// An opaque wake-up. A default-constructed one is invalid.
struct NetWakeup {
    std::intptr_t waitEnd = -1; // what the wait watches
    std::intptr_t ringEnd = -1; // what a ring writes to (the same as waitEnd on some backends)
    bool IsValid() const { return waitEnd != -1; }
};

// Makes a wake-up, not rung. Call after NetStartup; false when the system gives none (then
// `wakeup` stays invalid).
bool NetOpenWakeup(NetWakeup& wakeup);

// Rings the wake-up; any thread, never blocks. The NetWaitOrWakeup that runs returns at once; when
// none runs, the next one does. Rings that come before a wait takes them count as one. An invalid
// wake-up is ignored.
void NetRingWakeup(const NetWakeup& wakeup);

// NetWait on the items and on the wake-up: waits at most timeoutMs milliseconds (0: a poll) until
// one of the items is ready as it asks or the wake-up has been rung. *rung tells whether it had
// been, and its rings are taken, so that the next wait waits again. Returns the number of items
// ready, 0 when the time passed or only the wake-up was rung, -1 on failure: as NetWait, and also
// for an invalid wake-up or more than NET_SELECT_MAX - 1 items. Items that ask for nothing are
// passed over, so a wait for the wake-up alone takes one such item or none.
int NetWaitOrWakeup(NetWaitItem* items, int count, const NetWakeup& wakeup, int timeoutMs,
                    bool* rung);

// Closes the wake-up and makes it invalid; an invalid one is ignored. No other thread may ring it
// or wait on it any more.
void NetCloseWakeup(NetWakeup& wakeup);
