// NetWakeup.h on POSIX: a pipe, both ends non-blocking. A ring writes one byte to the write end;
// the wait watches the read end with its sockets, and the drain reads it empty. A full pipe means
// rung already, so a ring that finds it full loses nothing.
#include "platform/NetWakeup.h"
#include "platform/common/WakeupDrain.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool NetOpenWakeup(NetWakeup& wakeup) {
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
        return false;
    }
    wakeup.waitEnd = ends[0];
    wakeup.ringEnd = ends[1];
    return true;
}

void NetRingWakeup(const NetWakeup& wakeup) {
    if (!wakeup.IsValid()) {
        return;
    }
    const char ring = 1;
    ssize_t written = 0;
    do {
        written = ::write(static_cast<int>(wakeup.ringEnd), &ring, 1);
    } while (written < 0 && errno == EINTR);
}

void NetDrainWakeup(const NetWakeup& wakeup) {
    char rings[64];
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(wakeup.waitEnd), rings, sizeof rings);
        if (got > 0) {
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return; // empty (EAGAIN), or a failure that the next wait reports
    }
}

void NetCloseWakeup(NetWakeup& wakeup) {
    if (!wakeup.IsValid()) {
        return;
    }
    ::close(static_cast<int>(wakeup.waitEnd));
    ::close(static_cast<int>(wakeup.ringEnd));
    wakeup = NetWakeup{};
}
