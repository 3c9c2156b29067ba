#pragma once
// The client's input devices: the system keyboard, which drives the game, and the system mouse and
// the first attached game controller, which are opened with the same settings but never read.
//
// The devices are members of the run's InputState (InputState.h), on the main thread, null until
// InitInput. InitInput runs once at start-up after the window exists; ReleaseInput once at
// shutdown after the frame loop has ended.

#include "client/input/InputState.h"
#include "platform/Handles.h"
#include "platform/InputDevice.h"

// Empties the three key-action tables of input, creates input.directInput for module, and opens and
// acquires into input the keyboard, the mouse and the first attached game controller for window,
// each with the foreground, non-exclusive cooperative level; the keyboard keeps KEY_CHANGE_BUFFER
// changes. Returns 1 when the set-up ran to its end (also without a controller), 0 at the first
// failing creation or enumeration; the devices created before it stay open and acquired. Failures
// of the level, format and acquisition are not reported: a keyboard not acquired here is acquired
// by the first failed read.
int InitInput(InputState& input, ModuleHandle module, WindowHandle window);

// Unacquires, then releases the mouse, the keyboard and the controller of input, each only when it
// exists, and sets each to null; then releases input.directInput. Returns 1.
int ReleaseInput(InputState& input);

// The enumeration callback of InitInput, whose context is the InputState being set up: opens the
// offered controller into its controllerDevice. INPUT_ENUM_STOP once one is open,
// INPUT_ENUM_CONTINUE to be offered the next.
int OnControllerFound(const InputDeviceInstance* instance, void* context);
