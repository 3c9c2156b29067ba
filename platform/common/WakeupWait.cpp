// NetWaitOrWakeup for the backends whose wake-up has a wait end that their NetWait takes as a
// socket: a pipe's read end on POSIX, a socket on Winsock.
#include "platform/NetWakeup.h"
#include "platform/common/WakeupDrain.h"

#include <algorithm>

int NetWaitOrWakeup(NetWaitItem* items, int count, const NetWakeup& wakeup, int timeoutMs,
                    bool* rung) {
    *rung = false;
    if (!wakeup.IsValid() || count < 0 || count > NET_SELECT_MAX - 1) {
        return -1;
    }
    NetWaitItem all[NET_SELECT_MAX];
    std::copy(items, items + count, all);
    all[count] = NetWaitItem{};
    all[count].socket = Socket{wakeup.waitEnd};
    all[count].read = true;
    const int ready = NetWait(all, count + 1, timeoutMs);
    if (ready < 0) {
        return -1;
    }
    std::copy(all, all + count, items);
    if (!all[count].readable) {
        return ready;
    }
    *rung = true;
    NetDrainWakeup(wakeup);
    return ready - 1;
}
