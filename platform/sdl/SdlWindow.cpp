// The window interface on SDL2. SDL places the client area itself, so rectangles need no frame;
// the thread's message queue is fed from SDL's event queue each time it is peeked.
#include "platform/Window.h"
#include "platform/common/MessageFilter.h"
#include "platform/sdl/SdlWindowInternal.h"
#include "platform/sdl/X11ErrorExit.h"

#include <deque>
#include <map>
#include <string>

namespace {

struct RegisteredClass {
    std::string name;
    WndClass windowClass;
};

struct SdlWindowRecord {
    SDL_Window* window = nullptr;
    std::string className;
    bool destroyed = false;
    bool needsPaint = false;
};

struct SdlWindowWorld {
    // SDL's video is started once: a start that failed stays failed, with SDL's reason.
    bool videoTried = false;
    bool videoStarted = false;
    std::string videoError;
    // The reason of the last window call that failed (WndFailureReason).
    std::string failure;
    std::map<std::string, RegisteredClass> classes;
    std::map<std::uint32_t, SdlWindowRecord> windows; // by SDL window id
    std::deque<WndMessage> queue;
    bool quitPosted = false;
    int quitCode = 0;
};

SdlWindowWorld& World() {
    static SdlWindowWorld world;
    return world;
}

// The one module of this program; any non-zero value serves.
constexpr std::uintptr_t PROGRAM_MODULE = 1;
constexpr std::uintptr_t STOCK_BRUSH_BASE = 0x100;

SdlWindowRecord* FindRecord(WindowHandle window) {
    auto it = World().windows.find(static_cast<std::uint32_t>(window.value));
    return it != World().windows.end() ? &it->second : nullptr;
}

SdlWindowRecord* FindLive(WindowHandle window) {
    SdlWindowRecord* record = FindRecord(window);
    return record != nullptr && !record->destroyed ? record : nullptr;
}

WndProcedure ProcedureOf(WindowHandle window) {
    SdlWindowRecord* record = FindLive(window);
    if (record == nullptr) {
        return nullptr;
    }
    auto it = World().classes.find(record->className);
    return it != World().classes.end() ? it->second.windowClass.procedure : nullptr;
}

// Keeps the reason of a window call's failure for WndFailureReason; false, for the call to return.
bool Failed(const std::string& reason) {
    World().failure = reason;
    return false;
}

void Post(std::uint32_t windowId, std::uint32_t message) {
    World().queue.push_back(WndMessage{WindowHandle{windowId}, message, 0, 0});
}

void PostCloseToEveryWindow() {
    for (auto& [id, record] : World().windows) {
        if (!record.destroyed) {
            Post(id, WND_MSG_CLOSE);
        }
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
    SdlWindowRecord* record = FindLive(WindowHandle{event.windowID});
    if (record == nullptr) {
        return;
    }
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        Post(event.windowID, WND_MSG_CLOSE);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
        record->needsPaint = true;
        break;
    default:
        break;
    }
}

// Key messages carry no key code: the client reads its keys through the input devices, which
// look at SDL's keyboard state, not at these messages.
void TranslateEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        PostCloseToEveryWindow();
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (FindLive(WindowHandle{event.key.windowID}) != nullptr) {
            Post(event.key.windowID, event.type == SDL_KEYDOWN ? WND_MSG_KEYDOWN : WND_MSG_KEYUP);
        }
        break;
    default:
        break;
    }
}

// Moves everything SDL has gathered into the message queue.
void DrainSdlEvents() {
    if (!World().videoStarted) {
        return;
    }
    SDL_PumpEvents();
    SDL_Event events[64];
    int count;
    while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        for (int i = 0; i < count; ++i) {
            TranslateEvent(events[i]);
        }
    }
}

// Posted messages first; then WND_MSG_PAINT for a window that needs painting, as on Win32.
bool TakeQueued(WndMessage* message, WindowHandle filter, std::uint32_t first, std::uint32_t last,
                bool remove) {
    std::deque<WndMessage>& queue = World().queue;
    for (auto it = queue.begin(); it != queue.end();) {
        if (FindLive(it->window) == nullptr) {
            it = queue.erase(it); // its window was destroyed meanwhile
            continue;
        }
        if (MessageMatchesFilter(*it, filter, first, last)) {
            *message = *it;
            if (remove) {
                queue.erase(it);
            }
            return true;
        }
        ++it;
    }
    return false;
}

bool TakePaint(WndMessage* message, WindowHandle filter, std::uint32_t first, std::uint32_t last) {
    for (auto& [id, record] : World().windows) {
        WndMessage paint{WindowHandle{id}, WND_MSG_PAINT, 0, 0};
        if (!record.destroyed && record.needsPaint &&
            MessageMatchesFilter(paint, filter, first, last)) {
            *message = paint; // stays generated until the window is validated
            return true;
        }
    }
    return false;
}

bool TakeQuit(WndMessage* message, std::uint32_t first, std::uint32_t last, bool remove) {
    SdlWindowWorld& world = World();
    if (!world.quitPosted || !MessageInFilterRange(WND_MSG_QUIT, first, last)) {
        return false;
    }
    *message = WndMessage{WindowHandle{}, WND_MSG_QUIT, static_cast<WndWParam>(world.quitCode), 0};
    if (remove) {
        world.quitPosted = false;
    }
    return true;
}

void FreeSdlWindowIfUnused(std::uint32_t windowId) {
    SdlWindowRecord* record = FindRecord(WindowHandle{windowId});
    if (record == nullptr || !record->destroyed || record->window == nullptr) {
        return;
    }
    if (SDL_GetRenderer(record->window) == nullptr) {
        SDL_DestroyWindow(record->window);
        record->window = nullptr;
    }
}

void DestroyWindow(WindowHandle window) {
    SdlWindowRecord* record = FindLive(window);
    if (record == nullptr) {
        return;
    }
    WndProcedure procedure = ProcedureOf(window);
    SDL_HideWindow(record->window);
    record->needsPaint = false;
    if (procedure != nullptr) {
        procedure(window, WND_MSG_DESTROY, 0, 0);
    }
    if (SdlWindowRecord* after = FindRecord(window)) {
        after->destroyed = true; // looked up again: the procedure may have made windows
    }
    FreeSdlWindowIfUnused(static_cast<std::uint32_t>(window.value));
}

} // namespace

bool SdlStartVideo() {
    SdlWindowWorld& world = World();
    // Not tried again after a failure: a second try, by the graphics device after the window's
    // failed, could reach a display that the first did not, and the program would then report a
    // device it cannot make where it could not make its window, without SDL's first reason.
    if (world.videoTried) {
        return world.videoStarted;
    }
    world.videoTried = true;
    // Ctrl+C ends the program as it would any console program, and closing the last window is a
    // window message like any other, not a quit request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    world.videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (world.videoStarted) {
        InstallX11ErrorExit();
    } else {
        world.videoError = SDL_GetError();
    }
    return world.videoStarted;
}

bool SdlVideoRunning() {
    return World().videoStarted;
}

void SdlQueueEvent(const SDL_Event& event) {
    TranslateEvent(event);
}

SDL_Window* SdlLiveWindow(WindowHandle window) {
    SdlWindowRecord* record = FindLive(window);
    return record != nullptr ? record->window : nullptr;
}

void SdlWindowRendererGone(std::uint32_t windowId) {
    FreeSdlWindowIfUnused(windowId);
}

ModuleHandle WndGetModuleHandle() {
    return ModuleHandle{PROGRAM_MODULE};
}

// SDL shows its arrow in every window, and an SDL window has no background of its own to paint;
// the handles only tell a known cursor or brush from an unknown one.
WndCursorHandle WndLoadSystemCursor(std::uint32_t cursorId) {
    return WndCursorHandle{cursorId == WND_CURSOR_ARROW ? cursorId : 0};
}

WndBrushHandle WndGetStockBrush(int brushId) {
    if (brushId != WND_BRUSH_BLACK) {
        return WndBrushHandle{};
    }
    return WndBrushHandle{STOCK_BRUSH_BASE + static_cast<std::uintptr_t>(brushId)};
}

std::string WndFailureReason() {
    return World().failure;
}

bool WndRegisterClass(const WndClass& windowClass) {
    if (windowClass.className == nullptr || windowClass.procedure == nullptr) {
        return Failed("the window class has no name or no procedure");
    }
    if (!SdlStartVideo()) {
        return Failed(World().videoError);
    }
    std::string name = windowClass.className;
    if (World().classes.count(name) != 0) {
        return Failed("a window class of that name is registered already");
    }
    RegisteredClass& entry = World().classes[name];
    entry.name = name;
    entry.windowClass = windowClass;
    entry.windowClass.className = entry.name.c_str();
    return true;
}

bool WndAdjustRect(WndRect* rect, std::uint32_t style) {
    (void)style;
    return rect != nullptr;
}

WindowHandle WndCreate(std::uint32_t exStyle, const char* className, const char* title,
                       std::uint32_t style, int x, int y, int width, int height,
                       ModuleHandle instance) {
    (void)exStyle;
    (void)instance;
    if (className == nullptr || World().classes.count(className) == 0) {
        Failed("no window class of that name is registered");
        return WindowHandle{};
    }
    if (!SdlStartVideo()) {
        Failed(World().videoError);
        return WindowHandle{};
    }
    // Never resizable, so the window manager offers no sizing frame and no maximise box.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if ((style & WND_STYLE_BORDER) == 0) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    SDL_Window* window =
        SDL_CreateWindow(title != nullptr ? title : "", x, y, width, height, flags);
    if (window == nullptr) {
        Failed(SDL_GetError());
        return WindowHandle{};
    }
    std::uint32_t id = SDL_GetWindowID(window);
    SdlWindowRecord& record = World().windows[id];
    record = SdlWindowRecord{};
    record.window = window;
    record.className = className;
    return WindowHandle{id};
}

bool WndShow(WindowHandle window, int showCommand) {
    SdlWindowRecord* record = FindLive(window);
    if (record == nullptr) {
        return false;
    }
    bool wasVisible = (SDL_GetWindowFlags(record->window) & SDL_WINDOW_SHOWN) != 0;
    if (showCommand == 0) {
        SDL_HideWindow(record->window);
    } else {
        SDL_ShowWindow(record->window);
    }
    return wasVisible;
}

WindowHandle WndSetActive(WindowHandle window) {
    SDL_Window* previous = SDL_GetKeyboardFocus();
    SdlWindowRecord* record = FindLive(window);
    if (record != nullptr) {
        SDL_RaiseWindow(record->window);
        SDL_SetWindowInputFocus(record->window);
    }
    return WindowHandle{previous != nullptr ? SDL_GetWindowID(previous) : 0U};
}

bool WndPeekMessage(WndMessage* message, WindowHandle filter, std::uint32_t firstMessage,
                    std::uint32_t lastMessage, std::uint32_t removeFlags) {
    if (message == nullptr) {
        return false;
    }
    DrainSdlEvents();
    bool remove = (removeFlags & WND_PEEK_REMOVE) != 0;
    return TakeQueued(message, filter, firstMessage, lastMessage, remove) ||
           TakePaint(message, filter, firstMessage, lastMessage) ||
           TakeQuit(message, firstMessage, lastMessage, remove);
}

bool WndTranslateMessage(const WndMessage& message) {
    (void)message;
    return false;
}

WndResult WndDispatchMessage(const WndMessage& message) {
    WndProcedure procedure = ProcedureOf(message.window);
    if (procedure == nullptr) {
        return 0;
    }
    return procedure(message.window, message.message, message.wParam, message.lParam);
}

void WndPostQuitMessage(int exitCode) {
    World().quitPosted = true;
    World().quitCode = exitCode;
}

WndResult WndDefaultProc(WindowHandle window, std::uint32_t message, WndWParam wParam,
                         WndLParam lParam) {
    (void)wParam;
    (void)lParam;
    if (message == WND_MSG_CLOSE) {
        DestroyWindow(window);
    } else if (message == WND_MSG_PAINT) {
        if (SdlWindowRecord* record = FindLive(window)) {
            record->needsPaint = false;
        }
    }
    return 0;
}

bool WndBeginPaint(WindowHandle window, WndPaintInfo* paint) {
    SdlWindowRecord* record = FindLive(window);
    if (record == nullptr || paint == nullptr) {
        return false;
    }
    *paint = WndPaintInfo{};
    record->needsPaint = false;
    return true;
}

void WndEndPaint(WindowHandle window, const WndPaintInfo& paint) {
    (void)window;
    (void)paint;
}
