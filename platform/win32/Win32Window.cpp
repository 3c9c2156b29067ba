// The window interface on the Win32 window functions. Every call goes straight to its Win32
// counterpart; the only work of this file is to carry the values across. The system calls one
// WNDPROC for every window of our classes, which finds the portable procedure by the window's
// class and hands the message on.
#include "platform/Window.h"
#include "platform/win32/Win32Handles.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// The portable procedure of each class registered here, by class atom. Written at registration
// and read when a message is dispatched, both on the thread that owns the windows.
std::map<ATOM, WndProcedure>& ProceduresByClass() {
    static std::map<ATOM, WndProcedure> procedures;
    return procedures;
}

WndProcedure ProcedureOf(HWND window) {
    auto atom = static_cast<ATOM>(GetClassLongPtrA(window, GCW_ATOM));
    auto found = ProceduresByClass().find(atom);
    return found != ProceduresByClass().end() ? found->second : nullptr;
}

LRESULT CALLBACK ForwardToProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WndProcedure procedure = ProcedureOf(window);
    if (procedure == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return procedure(FromHwnd(window), message, wParam, lParam);
}

// The message last taken from the queue, whole: WndMessage carries no time and no cursor position,
// and TranslateMessage and DispatchMessageA get them back from here when they are handed the same
// message.
thread_local MSG lastPeeked = {};

bool SameMessage(const MSG& native, const WndMessage& message) {
    return native.hwnd == ToHwnd(message.window) && native.message == message.message &&
           native.wParam == message.wParam && native.lParam == message.lParam;
}

MSG ToNative(const WndMessage& message) {
    if (SameMessage(lastPeeked, message)) {
        return lastPeeked;
    }
    MSG native = {};
    native.hwnd = ToHwnd(message.window);
    native.message = message.message;
    native.wParam = message.wParam;
    native.lParam = message.lParam;
    return native;
}

LPCSTR ResourceNumber(std::uint32_t id) {
    return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(id));
}

// The client area that AdjustWindowRect for the style puts inside the outer rectangle: the
// rectangle that WndAdjustRect grew to it.
RECT ClientAreaInside(const RECT& outer, std::uint32_t style) {
    RECT frame = {0, 0, 0, 0};
    if (!AdjustWindowRect(&frame, style, FALSE)) {
        return outer;
    }
    return RECT{outer.left - frame.left, outer.top - frame.top, outer.right - frame.right,
                outer.bottom - frame.bottom};
}

// Moves and sizes the window so that its client area covers `area` of the screen. The system gives
// every top-level window that is neither a child nor a pop-up a caption, and the caption's height
// and the frame's width follow the theme and the DPI, so the frame is measured on the window itself
// rather than computed from the style.
void PlaceClientArea(HWND window, const RECT& area) {
    RECT outer = {};
    RECT client = {};
    POINT origin = {0, 0};
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client) ||
        !ClientToScreen(window, &origin)) {
        return;
    }
    int left = origin.x - outer.left;
    int top = origin.y - outer.top;
    int right = outer.right - (origin.x + client.right);
    int bottom = outer.bottom - (origin.y + client.bottom);
    RECT wanted = {area.left - left, area.top - top, area.right + right, area.bottom + bottom};
    if (wanted.left == outer.left && wanted.top == outer.top && wanted.right == outer.right &&
        wanted.bottom == outer.bottom) {
        return;
    }
    SetWindowPos(window, nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
                 wanted.bottom - wanted.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The reason of the last window call of this thread that failed (WndFailureReason).
thread_local std::string lastFailure;

// Keeps the text of the calling thread's last Win32 error for WndFailureReason; false, for the call
// to return. The system's messages end with a line break, which is dropped.
bool FailedWithLastError() {
    DWORD error = GetLastError();
    char text[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) {
        --length;
    }
    lastFailure = length > 0 ? std::string(text, length) : "error " + std::to_string(error);
    return false;
}

// The paint structure lives inside WndPaintInfo's opaque words.
static_assert(sizeof(PAINTSTRUCT) <= sizeof(WndPaintInfo::opaque));

} // namespace

ModuleHandle WndGetModuleHandle() {
    return FromHinstance(GetModuleHandleA(nullptr));
}

WndCursorHandle WndLoadSystemCursor(std::uint32_t cursorId) {
    HCURSOR cursor = LoadCursorA(nullptr, ResourceNumber(cursorId));
    return WndCursorHandle{reinterpret_cast<std::uintptr_t>(cursor)};
}

WndBrushHandle WndGetStockBrush(int brushId) {
    HGDIOBJ brush = GetStockObject(brushId);
    return WndBrushHandle{reinterpret_cast<std::uintptr_t>(brush)};
}

std::string WndFailureReason() {
    return lastFailure;
}

bool WndRegisterClass(const WndClass& windowClass) {
    if (windowClass.className == nullptr || windowClass.procedure == nullptr) {
        lastFailure = "the window class has no name or no procedure";
        return false;
    }
    WNDCLASSA native = {};
    native.style = windowClass.style;
    native.lpfnWndProc = ForwardToProcedure;
    native.cbClsExtra = windowClass.classExtraBytes;
    native.cbWndExtra = windowClass.windowExtraBytes;
    native.hInstance = ToHinstance(windowClass.instance);
    native.hIcon = nullptr;
    native.hCursor = reinterpret_cast<HCURSOR>(windowClass.cursor.value);
    native.hbrBackground = reinterpret_cast<HBRUSH>(windowClass.background.value);
    native.lpszMenuName = nullptr;
    native.lpszClassName = windowClass.className;
    // Fails with ERROR_CLASS_ALREADY_EXISTS for a name registered before.
    ATOM atom = RegisterClassA(&native);
    if (atom == 0) {
        return FailedWithLastError();
    }
    ProceduresByClass()[atom] = windowClass.procedure;
    return true;
}

bool WndAdjustRect(WndRect* rect, std::uint32_t style) {
    if (rect == nullptr) {
        return false;
    }
    RECT native = {rect->left, rect->top, rect->right, rect->bottom};
    if (!AdjustWindowRect(&native, style, FALSE)) {
        return false;
    }
    *rect = WndRect{native.left, native.top, native.right, native.bottom};
    return true;
}

WindowHandle WndCreate(std::uint32_t exStyle, const char* className, const char* title,
                       std::uint32_t style, int x, int y, int width, int height,
                       ModuleHandle instance) {
    HWND window = CreateWindowExA(exStyle, className, title, style, x, y, width, height, nullptr,
                                  nullptr, ToHinstance(instance), nullptr);
    if (window == nullptr) {
        FailedWithLastError();
        return WindowHandle{};
    }
    RECT outer = {x, y, x + width, y + height};
    PlaceClientArea(window, ClientAreaInside(outer, style));
    return FromHwnd(window);
}

bool WndShow(WindowHandle window, int showCommand) {
    return ShowWindow(ToHwnd(window), showCommand) != FALSE;
}

WindowHandle WndSetActive(WindowHandle window) {
    return FromHwnd(SetActiveWindow(ToHwnd(window)));
}

bool WndPeekMessage(WndMessage* message, WindowHandle filter, std::uint32_t firstMessage,
                    std::uint32_t lastMessage, std::uint32_t removeFlags) {
    if (message == nullptr) {
        return false;
    }
    MSG native = {};
    if (!PeekMessageA(&native, ToHwnd(filter), firstMessage, lastMessage, removeFlags)) {
        return false;
    }
    lastPeeked = native;
    *message = WndMessage{FromHwnd(native.hwnd), native.message, native.wParam, native.lParam};
    return true;
}

bool WndTranslateMessage(const WndMessage& message) {
    MSG native = ToNative(message);
    return TranslateMessage(&native) != FALSE;
}

WndResult WndDispatchMessage(const WndMessage& message) {
    MSG native = ToNative(message);
    return DispatchMessageA(&native);
}

void WndPostQuitMessage(int exitCode) {
    PostQuitMessage(exitCode);
}

WndResult WndDefaultProc(WindowHandle window, std::uint32_t message, WndWParam wParam,
                         WndLParam lParam) {
    return DefWindowProcA(ToHwnd(window), message, wParam, lParam);
}

bool WndBeginPaint(WindowHandle window, WndPaintInfo* paint) {
    if (paint == nullptr) {
        return false;
    }
    PAINTSTRUCT native = {};
    HDC context = BeginPaint(ToHwnd(window), &native);
    *paint = WndPaintInfo{};
    std::memcpy(paint->opaque, &native, sizeof native);
    return context != nullptr;
}

void WndEndPaint(WindowHandle window, const WndPaintInfo& paint) {
    PAINTSTRUCT native;
    std::memcpy(&native, paint.opaque, sizeof native);
    EndPaint(ToHwnd(window), &native);
}
