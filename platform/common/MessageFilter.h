#pragma once
// WndPeekMessage's filter, for the backends that keep their own message queue (platform/sdl and
// platform/fake); the Win32 backend leaves it to the system.

#include "platform/Window.h"

#include <cstdint>

// True when message lies in first..last; 0..0 stands for every message.
inline bool MessageInFilterRange(std::uint32_t message, std::uint32_t first, std::uint32_t last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// True when the message passes the filter: a null window takes the messages of every window and
// the thread's own, otherwise only that window's; and the message number lies in first..last.
inline bool MessageMatchesFilter(const WndMessage& message, WindowHandle window,
                                 std::uint32_t first, std::uint32_t last) {
    bool windowMatches = window.IsNull() || window.value == message.window.value;
    return windowMatches && MessageInFilterRange(message.message, first, last);
}
