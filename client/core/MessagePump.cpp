/*
 * Takes window messages without blocking, one at a time for the frame loop or until the queue is
 * empty for the waits.
 */
#include "client/core/MessagePump.h"

#include "platform/Window.h"

PumpResult PumpOneMessage() {
    WndMessage message;
    if (!WndPeekMessage(&message, WindowHandle{}, 0, 0, WND_PEEK_REMOVE)) {
        return PumpResult::NO_MESSAGE;
    }
    WndTranslateMessage(message);
    WndDispatchMessage(message);
    return message.message == WND_MSG_QUIT ? PumpResult::QUIT : PumpResult::DISPATCHED;
}

bool PumpWaitingMessages() {
    for (;;) {
        switch (PumpOneMessage()) {
        case PumpResult::NO_MESSAGE:
            return true;
        case PumpResult::QUIT:
            return false;
        case PumpResult::DISPATCHED:
            // Leaves only the switch; the loop then takes the next message.
            break;
        }
    }
}
