#pragma once
// The recording fake of platform/Window.h, for tests. Every Wnd* call is appended to a log as one
// line of text with its arguments; the messages that WndPeekMessage delivers are scripted by the
// test. Windows and classes behave as on Win32 where the client relies on it: a class name is
// registered once, dispatch calls the procedure of the window's class, WndDefaultProc on
// WND_MSG_CLOSE sends WND_MSG_DESTROY to the procedure, and WND_MSG_QUIT comes after every other
// waiting message. Not thread-safe: tests use it from one thread.

#include "platform/Window.h"

#include <string>
#include <vector>

// A created window as the fake keeps it.
struct FakeWindowState {
    WindowHandle handle;
    std::uint32_t exStyle = 0;
    std::string className;
    std::string title;
    std::uint32_t style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    ModuleHandle instance;
    bool visible = false;
    bool destroyed = false;
};

// Failures the next calls report, for tests of the callers' failure paths.
struct FakeWindowFailures {
    bool registerClass = false;
    bool create = false;
    // What WndFailureReason says after a scripted failure.
    std::string reason = "the window system is told to fail";
};

// Forgets every class, window, message, failure and logged call.
void FakeWindowReset();

// The log, one line per call in call order, e.g. "WndShow(1, 1)".
const std::vector<std::string>& FakeWindowCalls();
void FakeWindowClearCalls();

// Queues a message for WndPeekMessage, behind those already queued.
void FakeWindowScriptMessage(const WndMessage& message);

FakeWindowFailures& FakeWindowFailuresToReport();

// Every class registered since the last reset, in order (className points into the fake's copy).
const std::vector<WndClass>& FakeWindowClasses();

// Every window created since the last reset, in order; null when the handle is unknown.
const std::vector<FakeWindowState>& FakeWindowStates();
const FakeWindowState* FakeWindowFind(WindowHandle window);

// The active window, and the module handle that WndGetModuleHandle returns.
WindowHandle FakeWindowActive();
constexpr std::uintptr_t FAKE_MODULE_HANDLE = 0x400000;
