#pragma once
// Opaque handles that more than one platform interface passes around. Only the backend knows what
// the value means (a Win32 HWND or HINSTANCE; an SDL window id on the SDL backend). A zero value is
// the null handle.

#include <cstdint>

struct WindowHandle {
    std::uintptr_t value = 0;
    bool IsNull() const { return value == 0; }
};

struct ModuleHandle {
    std::uintptr_t value = 0;
    bool IsNull() const { return value == 0; }
};
