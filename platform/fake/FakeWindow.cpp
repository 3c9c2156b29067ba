// The recording fake of the window interface: see FakeWindow.h.
#include "platform/fake/FakeWindow.h"

#include "platform/common/MessageFilter.h"
#include "platform/fake/FakeTimeline.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <list>
#include <string>

namespace {

// All the fake's state sits in one value, so that a reset is one assignment and a new field is
// reset with the rest. A window's handle is its position in windows plus one, which is why
// destroyed windows keep their entry until the reset.
struct FakeWindowWorld {
    std::vector<std::string> calls;
    std::list<std::string> classNames; // stable storage behind WndClass::className
    std::vector<WndClass> classes;
    std::vector<FakeWindowState> windows;
    std::deque<WndMessage> queue;
    bool quitPosted = false;
    int quitCode = 0;
    WindowHandle active;
    FakeWindowFailures failures;
    std::string failure; // what WndFailureReason says
};

// A reset assigns to this same object, so references to it or to its members stay valid across
// resets.
FakeWindowWorld& World() {
    static FakeWindowWorld world;
    return world;
}

// mingw's GCC takes "printf" for msvcrt's dialect, which lacks %zu; the C99 one is what the
// toolchain's printf family implements there.
#if defined(__MINGW32__)
__attribute__((format(gnu_printf, 1, 2)))
#elif defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void Log(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // A line longer than 511 characters is cut, and still terminated.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    World().calls.emplace_back(line);
}

// Null must not reach a %s conversion or a std::string constructor, so callers pass optional
// strings through here.
const char* Text(const char* text) {
    return text != nullptr ? text : "(null)";
}

// Destroyed windows are found too, so a caller that cares checks destroyed itself. The pointer
// leads into a vector: a WndCreate may move the elements, after which it must be looked up again.
FakeWindowState* FindMutable(WindowHandle window) {
    for (FakeWindowState& state : World().windows) {
        if (state.handle.value == window.value && !window.IsNull()) {
            return &state;
        }
    }
    return nullptr;
}

// Compares the text of the names, so a caller may create a window from another buffer than the one
// it registered with.
const WndClass* FindClass(const std::string& name) {
    for (const WndClass& windowClass : World().classes) {
        if (name == windowClass.className) {
            return &windowClass;
        }
    }
    return nullptr;
}

// Null for an unknown or destroyed window, which is how dispatch stops reaching a window once its
// destruction is complete.
WndProcedure ProcedureOf(WindowHandle window) {
    const FakeWindowState* state = FakeWindowFind(window);
    if (state == nullptr || state->destroyed) {
        return nullptr;
    }
    const WndClass* windowClass = FindClass(state->className);
    return windowClass != nullptr ? windowClass->procedure : nullptr;
}

// The window still counts as live while its procedure handles WND_MSG_DESTROY, and is marked
// destroyed only afterwards. A later call for the same window returns early, so it sends no second
// message and adds no second timeline entry.
void DestroyWindow(WindowHandle window) {
    FakeWindowState* state = FindMutable(window);
    if (state == nullptr || state->destroyed) {
        return;
    }
    WndProcedure procedure = ProcedureOf(window);
    // Set before the procedure runs: it then sees its window hidden, and state is not used after a
    // call that may invalidate it.
    state->visible = false;
    if (procedure != nullptr) {
        procedure(window, WND_MSG_DESTROY, 0, 0);
    }
    // Looked up again: the procedure may have created windows meanwhile.
    if (FakeWindowState* after = FindMutable(window)) {
        after->destroyed = true;
    }
    // Noted after the procedure returns, so whatever it shuts down while handling the message
    // comes earlier in the timeline.
    FakeTimelineNote("window destroyed");
    if (World().active.value == window.value) {
        World().active = WindowHandle{};
    }
}

} // namespace

void FakeWindowReset() {
    // The shared timeline is not part of this state; FakeTimelineReset clears that.
    World() = FakeWindowWorld{};
}

const std::vector<std::string>& FakeWindowCalls() {
    return World().calls;
}

void FakeWindowClearCalls() {
    // Classes, windows and queued messages stay, so a test can drop the lines of its setup and
    // compare only what follows.
    World().calls.clear();
}

void FakeWindowScriptMessage(const WndMessage& message) {
    World().queue.push_back(message);
}

FakeWindowFailures& FakeWindowFailuresToReport() {
    // The flags are not cleared by the call they fail: every further call fails too until the test
    // unsets them or resets the fake.
    return World().failures;
}

const std::vector<WndClass>& FakeWindowClasses() {
    return World().classes;
}

const std::vector<FakeWindowState>& FakeWindowStates() {
    return World().windows;
}

const FakeWindowState* FakeWindowFind(WindowHandle window) {
    return FindMutable(window);
}

WindowHandle FakeWindowActive() {
    return World().active;
}

ModuleHandle WndGetModuleHandle() {
    Log("WndGetModuleHandle()");
    return ModuleHandle{FAKE_MODULE_HANDLE};
}

WndCursorHandle WndLoadSystemCursor(std::uint32_t cursorId) {
    Log("WndLoadSystemCursor(%u)", cursorId);
    return WndCursorHandle{cursorId};
}

WndBrushHandle WndGetStockBrush(int brushId) {
    Log("WndGetStockBrush(%d)", brushId);
    // The offset keeps brush 0 from giving a zero handle, and makes the values easy to spot in the
    // log: brush 4 becomes 0x104.
    return WndBrushHandle{static_cast<std::uintptr_t>(brushId) + 0x100};
}

std::string WndFailureReason() {
    Log("WndFailureReason()");
    // The text of the latest failure stays after later successes; it is empty until something has
    // failed.
    return World().failure;
}

bool WndRegisterClass(const WndClass& windowClass) {
    // Logged before the checks, so refused registrations appear as well.
    Log("WndRegisterClass(style=0x%x, procedure=%s, extra=%d/%d, instance=0x%zx, cursor=%zu, "
        "background=0x%zx, className=%s)",
        windowClass.style, windowClass.procedure != nullptr ? "set" : "null",
        windowClass.classExtraBytes, windowClass.windowExtraBytes, windowClass.instance.value,
        windowClass.cursor.value, windowClass.background.value, Text(windowClass.className));
    FakeWindowWorld& world = World();
    // A scripted failure comes before the real checks, and its reason is copied now, so changing
    // the script later does not alter what was reported.
    if (world.failures.registerClass) {
        world.failure = world.failures.reason;
        return false;
    }
    // Null is tested first because FindClass would build a std::string from it.
    if (windowClass.className == nullptr || FindClass(windowClass.className) != nullptr) {
        world.failure = "no class name, or one registered already";
        return false;
    }
    // The caller's buffer may go away, so the name is copied. A list never moves its elements; in
    // a vector, growth could move a short name and leave the className pointers dangling.
    world.classNames.emplace_back(windowClass.className);
    WndClass copy = windowClass;
    copy.className = world.classNames.back().c_str();
    world.classes.push_back(copy);
    return true;
}

bool WndAdjustRect(WndRect* rect, std::uint32_t style) {
    // Logs the rectangle as passed in, before it is widened below.
    Log("WndAdjustRect(%d, %d, %d, %d, style=0x%x)", rect->left, rect->top, rect->right,
        rect->bottom, style);
    // A frame of fixed, recognisable thickness: 3 pixels around, a 20-pixel caption.
    if ((style & WND_STYLE_BORDER) != 0) {
        // A client area of (0, 0, 800, 600) becomes (-3, -23, 803, 603), that is 806 by 626; the
        // top takes the caption and the frame together, 20 + 3.
        rect->left -= 3;
        rect->right += 3;
        rect->top -= 23;
        rect->bottom += 3;
    }
    return true;
}

WindowHandle WndCreate(std::uint32_t exStyle, const char* className, const char* title,
                       std::uint32_t style, int x, int y, int width, int height,
                       ModuleHandle instance) {
    Log("WndCreate(exStyle=0x%x, className=%s, title=%s, style=0x%x, %d, %d, %d, %d, "
        "instance=0x%zx)",
        exStyle, Text(className), Text(title), style, x, y, width, height, instance.value);
    FakeWindowWorld& world = World();
    if (world.failures.create) {
        world.failure = world.failures.reason;
        return WindowHandle{};
    }
    if (className == nullptr || FindClass(className) == nullptr) {
        world.failure = "no such class";
        return WindowHandle{};
    }
    FakeWindowState state;
    // Handles start at 1 and are not reused before a reset, since entries are never removed
    // singly.
    state.handle = WindowHandle{world.windows.size() + 1};
    state.exStyle = exStyle;
    state.className = className;
    state.title = Text(title);
    state.style = style;
    state.x = x;
    state.y = y;
    state.width = width;
    state.height = height;
    state.instance = instance;
    world.windows.push_back(state);
    // The new window is neither visible nor active, and its procedure has received no message yet.
    return state.handle;
}

bool WndShow(WindowHandle window, int showCommand) {
    Log("WndShow(%zu, %d)", window.value, showCommand);
    FakeWindowState* state = FindMutable(window);
    if (state == nullptr) {
        return false;
    }
    bool wasVisible = state->visible;
    // Command 0 hides and any other shows; the result is the visibility before the call, not
    // success.
    state->visible = showCommand != 0;
    return wasVisible;
}

WindowHandle WndSetActive(WindowHandle window) {
    Log("WndSetActive(%zu)", window.value);
    WindowHandle previous = World().active;
    // An unknown or null handle leaves the active window as it was; the previous one is returned
    // either way.
    if (FindMutable(window) != nullptr) {
        World().active = window;
    }
    return previous;
}

bool WndPeekMessage(WndMessage* message, WindowHandle filter, std::uint32_t firstMessage,
                    std::uint32_t lastMessage, std::uint32_t removeFlags) {
    Log("WndPeekMessage(%zu, %u, %u, %u)", filter.value, firstMessage, lastMessage, removeFlags);
    FakeWindowWorld& world = World();
    // Takes the oldest match; messages skipped by the filter keep their place for a later call.
    for (auto it = world.queue.begin(); it != world.queue.end(); ++it) {
        if (MessageMatchesFilter(*it, filter, firstMessage, lastMessage)) {
            *message = *it;
            if ((removeFlags & WND_PEEK_REMOVE) != 0) {
                // Erasing invalidates the iterator, so the message is copied out before and the
                // loop is left at once.
                world.queue.erase(it);
            }
            return true;
        }
    }
    // The quit is a flag rather than a queue entry, so it is reached only when no queued message
    // matches. The window filter is not consulted, and a range that excludes WND_MSG_QUIT leaves
    // it pending.
    if (world.quitPosted && MessageInFilterRange(WND_MSG_QUIT, firstMessage, lastMessage)) {
        *message =
            WndMessage{WindowHandle{}, WND_MSG_QUIT, static_cast<WndWParam>(world.quitCode), 0};
        if ((removeFlags & WND_PEEK_REMOVE) != 0) {
            world.quitPosted = false;
        }
        return true;
    }
    return false;
}

bool WndTranslateMessage(const WndMessage& message) {
    Log("WndTranslateMessage(%zu, 0x%x)", message.window.value, message.message);
    // No character message is queued; a test that needs one scripts it.
    return false;
}

WndResult WndDispatchMessage(const WndMessage& message) {
    Log("WndDispatchMessage(%zu, 0x%x)", message.window.value, message.message);
    WndProcedure procedure = ProcedureOf(message.window);
    if (procedure == nullptr) {
        return 0;
    }
    return procedure(message.window, message.message, message.wParam, message.lParam);
}

void WndPostQuitMessage(int exitCode) {
    Log("WndPostQuitMessage(%d)", exitCode);
    // Posting again before the quit is taken still yields one message, with the latest exit code.
    World().quitPosted = true;
    World().quitCode = exitCode;
}

WndResult WndDefaultProc(WindowHandle window, std::uint32_t message, WndWParam wParam,
                         WndLParam lParam) {
    Log("WndDefaultProc(%zu, 0x%x, %zu, %zd)", window.value, message, wParam, lParam);
    // The procedure is entered again with WND_MSG_DESTROY before this call returns. Other messages
    // are only logged.
    if (message == WND_MSG_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

bool WndBeginPaint(WindowHandle window, WndPaintInfo* paint) {
    Log("WndBeginPaint(%zu)", window.value);
    *paint = WndPaintInfo{};
    // Marks the paint with its window, for WndEndPaint to compare.
    paint->opaque[0] = window.value;
    return FindMutable(window) != nullptr;
}

void WndEndPaint(WindowHandle window, const WndPaintInfo& paint) {
    // A paint begun on window 1 and ended on window 2 is logged as unpaired.
    Log("WndEndPaint(%zu, %s)", window.value,
        paint.opaque[0] == window.value ? "paired" : "unpaired");
}
