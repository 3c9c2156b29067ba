// X11ErrorExit.h: Xlib's error handlers replaced by an at-once end of the process.
//
// SDL loads libX11 itself at run time, so the program does not link it: the handlers are set
// through the library SDL has loaded, found by its name without loading it again. A program whose
// SDL runs on another video driver never loads libX11 and never gets X errors.
#include "platform/sdl/X11ErrorExit.h"
#include "platform/ProcessExit.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <csignal>
#include <cstring>

namespace {

constexpr int WINDOW_GONE_STATUS = 0;
constexpr int OTHER_X_ERROR_STATUS = 1;
constexpr int DISPLAY_GONE_STATUS = 0;

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using IoErrorHandler = int (*)(Display*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

// Called by Xlib with the error of a request; must not make requests itself, and ends the process
// before Xlib's reply to the failed request could be used.
int EndOnXError(Display* display, XErrorEvent* error) {
    (void)display;
    bool windowGone = error->error_code == BadWindow || error->error_code == BadDrawable;
    EndProcessNow(windowGone ? WINDOW_GONE_STATUS : OTHER_X_ERROR_STATUS);
}

// Called by Xlib when the connection breaks; Xlib ends the process if this returns.
int EndOnXConnectionLoss(Display* display) {
    (void)display;
    EndProcessNow(DISPLAY_GONE_STATUS);
}

} // namespace

void InstallX11ErrorExit() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return;
    }
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr) {
        return;
    }
    auto setError = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    auto setIoError = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    if (setError != nullptr) {
        setError(EndOnXError);
    }
    if (setIoError != nullptr) {
        setIoError(EndOnXConnectionLoss);
        // Xlib writes to its socket without MSG_NOSIGNAL: a write to an X server that has gone
        // would end the process by SIGPIPE before Xlib could see the broken connection. The
        // client's own sockets send with MSG_NOSIGNAL, so nothing else relies on the signal.
        std::signal(SIGPIPE, SIG_IGN);
    }
    // The handle only counts the library SDL holds once more; dropping it keeps the count as SDL
    // left it, and the library stays loaded as long as SDL's video runs.
    dlclose(xlib);
}
