#pragma once
// The window calls the client makes: one top-level window of a registered class, and the thread's
// message queue that the frame loop pumps one message at a time.
//
// Implemented once per backend: platform/win32 (the Win32 window functions), platform/sdl (SDL2)
// and platform/fake (a recording fake with scripted messages, for tests). Every call is made on the
// thread that created the window (the client's main thread). The names carry a Wnd prefix and the
// constants a WND_ prefix so that they never meet the system's own macros of similar names.
//
// Message numbers, style bits and commands carry the Win32 values, so that the Win32 backend
// passes them through unchanged and the other backends speak the same language.

#include "platform/Handles.h"

#include <cstdint>
#include <string>

// Message numbers.
constexpr std::uint32_t WND_MSG_DESTROY = 0x0002;
constexpr std::uint32_t WND_MSG_PAINT = 0x000F;
constexpr std::uint32_t WND_MSG_CLOSE = 0x0010;
constexpr std::uint32_t WND_MSG_QUIT = 0x0012;
constexpr std::uint32_t WND_MSG_KEYDOWN = 0x0100;
constexpr std::uint32_t WND_MSG_KEYUP = 0x0101;

// Class styles.
constexpr std::uint32_t WND_CLASS_VREDRAW = 0x0001;
constexpr std::uint32_t WND_CLASS_HREDRAW = 0x0002;
constexpr std::uint32_t WND_CLASS_OWNDC = 0x0020;

// Window styles and extended styles.
constexpr std::uint32_t WND_STYLE_SYSMENU = 0x00080000;
constexpr std::uint32_t WND_STYLE_BORDER = 0x00800000;
constexpr std::uint32_t WND_EX_STYLE_APPWINDOW = 0x00040000;

// Show commands.
constexpr int WND_SHOW_NORMAL = 1;

// Peek flags.
constexpr std::uint32_t WND_PEEK_NOREMOVE = 0x0000;
constexpr std::uint32_t WND_PEEK_REMOVE = 0x0001;

// System cursors and stock brushes by their Win32 numbers.
constexpr std::uint32_t WND_CURSOR_ARROW = 32512;
constexpr int WND_BRUSH_BLACK = 4;

// The two message parameters and a procedure's result, as wide as a pointer.
using WndWParam = std::uintptr_t;
using WndLParam = std::intptr_t;
using WndResult = std::intptr_t;

// A window procedure. The backend calls it on the thread that dispatches the message.
using WndProcedure = WndResult (*)(WindowHandle window, std::uint32_t message, WndWParam wParam,
                                   WndLParam lParam);

// Opaque handles of a cursor and a brush; zero is none.
struct WndCursorHandle {
    std::uintptr_t value = 0;
};
struct WndBrushHandle {
    std::uintptr_t value = 0;
};

// A window class. Zero-initialise and fill the fields you need.
struct WndClass {
    std::uint32_t style = 0; // WND_CLASS_* bits
    WndProcedure procedure = nullptr;
    int classExtraBytes = 0;
    int windowExtraBytes = 0;
    ModuleHandle instance;
    WndCursorHandle cursor;          // none: the class has no cursor of its own
    WndBrushHandle background;       // none: the window erases nothing
    const char* className = nullptr; // copied by the call; no icon and no menu are supported
};

// A rectangle in screen pixels; right and bottom are exclusive.
struct WndRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// One message as the queue delivers it.
struct WndMessage {
    WindowHandle window; // null for thread messages such as WND_MSG_QUIT
    std::uint32_t message = 0;
    WndWParam wParam = 0;
    WndLParam lParam = 0;
};

// Filled by WndBeginPaint and handed back to WndEndPaint unchanged; its content belongs to the
// backend (large enough for the Win32 paint structure).
struct WndPaintInfo {
    std::uintptr_t opaque[20] = {};
};

// The handle of the program's own module (never null on a working system).
ModuleHandle WndGetModuleHandle();

// A system cursor by its number (WND_CURSOR_ARROW); a null handle when unknown.
WndCursorHandle WndLoadSystemCursor(std::uint32_t cursorId);

// A stock brush by its number (WND_BRUSH_BLACK); a null handle when unknown. Never released.
WndBrushHandle WndGetStockBrush(int brushId);

// Registers a window class for the life of the process. False when the class cannot be registered,
// in particular when a class of that name exists already.
bool WndRegisterClass(const WndClass& windowClass);

// Why the last WndRegisterClass or WndCreate of the calling thread that failed did fail, in the
// window system's own words (SDL's error text, the text of the Win32 error code); empty when no
// such call has failed, or the window system gave no reason.
std::string WndFailureReason();

// Grows a client rectangle to the outer rectangle of a window with the given style and no menu,
// in place. False on failure, leaving the rectangle unchanged. On backends whose window system
// places the client area itself (SDL) the rectangle stays as it is.
bool WndAdjustRect(WndRect* rect, std::uint32_t style);

// Creates a top-level window of a registered class: no parent, no menu, no creation data. The
// position and size are those of the outer rectangle that WndAdjustRect made for the style; where
// the window system gives the window a frame of another size (Win32 adds a caption to every
// top-level window that is not a pop-up), the window is moved and sized so that its client area
// is the rectangle that WndAdjustRect grew. Null on failure. The window lives until it
// is destroyed through WndDefaultProc (on WND_MSG_CLOSE) or the process ends.
WindowHandle WndCreate(std::uint32_t exStyle, const char* className, const char* title,
                       std::uint32_t style, int x, int y, int width, int height,
                       ModuleHandle instance);

// Shows the window with a WND_SHOW_* command; true when it was visible before.
bool WndShow(WindowHandle window, int showCommand);

// Makes the window the active one; the previously active window, or null.
WindowHandle WndSetActive(WindowHandle window);

// Takes at most one message of the calling thread's queue into *message. A null filter window and
// a range of 0..0 take any message. With WND_PEEK_REMOVE the message leaves the queue. False when
// no message is waiting. WND_MSG_QUIT comes only after every other waiting message.
bool WndPeekMessage(WndMessage* message, WindowHandle filter, std::uint32_t firstMessage,
                    std::uint32_t lastMessage, std::uint32_t removeFlags);

// Gives the backend the chance to derive character messages from key messages; true when it did.
bool WndTranslateMessage(const WndMessage& message);

// Calls the procedure of the message's window with the message; its result, or 0 when the message
// has no live window.
WndResult WndDispatchMessage(const WndMessage& message);

// Posts WND_MSG_QUIT with the exit code as wParam to the calling thread's queue.
void WndPostQuitMessage(int exitCode);

// The system's default handling of a message. On WND_MSG_CLOSE it destroys the window: the window
// procedure receives WND_MSG_DESTROY before this call returns, and the window disappears from the
// screen. On WND_MSG_PAINT it validates the window. Every other message yields 0.
WndResult WndDefaultProc(WindowHandle window, std::uint32_t message, WndWParam wParam,
                         WndLParam lParam);

// Begins painting the window and validates it, so that no further WND_MSG_PAINT is generated
// until it is exposed again. Pair every call with WndEndPaint. False on failure.
bool WndBeginPaint(WindowHandle window, WndPaintInfo* paint);
void WndEndPaint(WindowHandle window, const WndPaintInfo& paint);
