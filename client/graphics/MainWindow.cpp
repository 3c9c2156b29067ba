// The client's window: its class, its creation and its procedure.
#include "client/graphics/MainWindow.h"
#include "client/graphics/Renderer.h"

namespace {

constexpr int WINDOW_LEFT = 50;
constexpr int WINDOW_TOP = 50;

// A window of fixed size with a system menu and no sizing frame, minimise or maximise box.
constexpr std::uint32_t WINDOW_STYLE = WND_STYLE_BORDER | WND_STYLE_SYSMENU;

bool RegisterMainWindowClass(WindowState& state, ModuleHandle module) {
    if (state.windowClassRegistered) {
        return true;
    }
    WndClass windowClass;
    windowClass.style = WND_CLASS_OWNDC | WND_CLASS_HREDRAW | WND_CLASS_VREDRAW;
    windowClass.procedure = MainWindowProc;
    windowClass.instance = module;
    windowClass.cursor = WndLoadSystemCursor(WND_CURSOR_ARROW);
    windowClass.background = WndGetStockBrush(WND_BRUSH_BLACK);
    windowClass.className = RENDERER_NAME;
    state.windowClassRegistered = WndRegisterClass(windowClass);
    return state.windowClassRegistered;
}

WndResult OnPaint(WindowHandle window) {
    WndPaintInfo paint;
    WndBeginPaint(window, &paint);
    WndEndPaint(window, paint);
    return 0;
}

} // namespace

bool CreateMainWindow(WindowState& state, std::int32_t width, std::int32_t height) {
    ModuleHandle module = WndGetModuleHandle();
    if (!RegisterMainWindowClass(state, module)) {
        return false;
    }
    // The wanted client area in screen coordinates, grown to the outer window rectangle.
    WndRect rect{WINDOW_LEFT, WINDOW_TOP, WINDOW_LEFT + width, WINDOW_TOP + height};
    WndAdjustRect(&rect, WINDOW_STYLE);
    WindowHandle window =
        WndCreate(WND_EX_STYLE_APPWINDOW, RENDERER_NAME, RENDERER_NAME, WINDOW_STYLE, rect.left,
                  rect.top, rect.right - rect.left, rect.bottom - rect.top, module);
    if (window.IsNull()) {
        return false;
    }
    state.mainWindow = window;
    state.moduleInstance = module;
    WndShow(window, WND_SHOW_NORMAL);
    WndSetActive(window);
    return true;
}

WndResult MainWindowProc(WindowHandle window, std::uint32_t message, WndWParam wParam,
                         WndLParam lParam) {
    switch (message) {
    case WND_MSG_CLOSE:
        // The window is left to the end of the process: the frame loop ends on the quit message,
        // and the shutdown ends the connection first. Destroying the window here would come before
        // all of that, and can take long (2 s under wine on an X server with no window manager),
        // while the other player waits to learn that this one has left. A window destroyed from
        // outside ends the frame loop the same way.
    case WND_MSG_DESTROY:
        WndPostQuitMessage(0);
        return 0;
    case WND_MSG_PAINT:
        return OnPaint(window);
    default:
        return WndDefaultProc(window, message, wParam, lParam);
    }
}
