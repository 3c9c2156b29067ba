// NetSelectReadable of Socket.h for both backends: a NetWait that asks each socket for data alone.
#include "platform/Socket.h"

int NetSelectReadable(const Socket* sockets, int count, bool* readable, int timeoutMs) {
    if (count < 0 || count > NET_SELECT_MAX) {
        return -1;
    }
    NetWaitItem items[NET_SELECT_MAX];
    for (int i = 0; i < count; ++i) {
        items[i].socket = sockets[i];
        items[i].read = true;
    }
    const int ready = NetWait(items, count, timeoutMs);
    for (int i = 0; ready >= 0 && i < count; ++i) {
        readable[i] = items[i].readable;
    }
    return ready;
}
