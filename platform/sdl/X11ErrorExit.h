#pragma once
// How the client ends when its X display fails it. Inside platform/sdl only.
//
// Xlib's own handlers print the error and call exit(), which runs the destructors of static
// objects while the network thread still runs and the main thread stands inside a draw call.
// Ours end the process at once through EndProcessNow, as a closed window ends the client:
// - an X error about a window or drawable (BadWindow, BadDrawable): the window was destroyed from
//   outside, for example by a window manager's kill or `xdotool windowclose`; status 0;
// - a broken connection to the X server (it ended under us, as when the desktop session ends;
//   SIGPIPE is ignored so that Xlib sees the broken connection rather than the signal ending us);
//   status 0: the display and the window on it have gone;
// - any other X error, which Xlib's handler would also have ended the process for; status 1.

// Installs both handlers if SDL's video runs on the X11 driver (libX11 is then loaded); on any
// other driver it does nothing. Call after SDL's video subsystem has started, which installs
// handlers of its own that these replace. Main thread, once per process.
void InstallX11ErrorExit();
