#pragma once
// The opaque handles of Handles.h as the Win32 handles they carry (internal to platform/win32). A
// WindowHandle holds an HWND and a ModuleHandle an HINSTANCE, each as its pointer value; zero is
// the null handle on both sides.

#include "platform/Handles.h"

#include <windows.h>

#include <cstdint>

inline HWND ToHwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window.value);
}

inline WindowHandle FromHwnd(HWND window) {
    return WindowHandle{reinterpret_cast<std::uintptr_t>(window)};
}

inline HINSTANCE ToHinstance(ModuleHandle module) {
    return reinterpret_cast<HINSTANCE>(module.value);
}

inline ModuleHandle FromHinstance(HINSTANCE module) {
    return ModuleHandle{reinterpret_cast<std::uintptr_t>(module)};
}
