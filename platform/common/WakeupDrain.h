#pragma once
// What the common NetWaitOrWakeup (WakeupWait.cpp) asks of the socket backend that it is built
// with. Inside platform/ only.

#include "platform/NetWakeup.h"

// Takes every ring that is waiting at the wake-up's wait end, without blocking.
void NetDrainWakeup(const NetWakeup& wakeup);
