#include "client/input/InputDevices.h"

#include "client/input/KeyDispatch.h"

#include <algorithm>
#include <iterator>

InputSystem* directInput = nullptr;
InputDevice* keyboardDevice = nullptr;
InputDevice* mouseDevice = nullptr;
InputDevice* controllerDevice = nullptr;

namespace {

// Data only while the window is in the foreground; other programs keep their input.
constexpr std::uint32_t COOPERATIVE_LEVEL = COOP_NONEXCLUSIVE | COOP_FOREGROUND;

void ClearKeyActions(InputState& input) {
    std::fill(std::begin(input.onKeyPress), std::end(input.onKeyPress), nullptr);
    std::fill(std::begin(input.onKeyRelease), std::end(input.onKeyRelease), nullptr);
    std::fill(std::begin(input.onKeyHeld), std::end(input.onKeyHeld), nullptr);
}

// Results ignored: a device that is not set up or acquired here fails its reads instead, and a
// keyboard without a buffer is read by its state alone. The buffer must be set before Acquire.
void SetUpDevice(InputDevice* device, WindowHandle window, InputDataFormat format) {
    if (device == nullptr) {
        return;
    }
    device->SetCooperativeLevel(window, COOPERATIVE_LEVEL);
    device->SetDataFormat(format);
    if (format == InputDataFormat::KEYBOARD) {
        device->SetBufferSize(KEY_CHANGE_BUFFER);
    }
    device->Acquire();
}

void Unacquire(InputDevice* device) {
    if (device != nullptr) {
        device->Unacquire();
    }
}

void Release(InputDevice** device) {
    if (*device != nullptr) {
        (*device)->Release();
        *device = nullptr;
    }
}

} // namespace

int InitInput(InputState& input, ModuleHandle module, WindowHandle window) {
    ClearKeyActions(input);
    if (InputFailed(InputCreate(module, INPUT_VERSION, &directInput))) {
        return 0;
    }
    if (InputFailed(directInput->CreateDevice(INPUT_SYS_KEYBOARD, &keyboardDevice))) {
        return 0;
    }
    SetUpDevice(keyboardDevice, window, InputDataFormat::KEYBOARD);
    if (InputFailed(directInput->CreateDevice(INPUT_SYS_MOUSE, &mouseDevice))) {
        return 0;
    }
    SetUpDevice(mouseDevice, window, InputDataFormat::MOUSE2);
    if (InputFailed(directInput->EnumDevices(INPUT_CLASS_GAMECTRL, OnControllerFound, nullptr,
                                             INPUT_ENUM_ATTACHEDONLY))) {
        return 0;
    }
    SetUpDevice(controllerDevice, window, InputDataFormat::JOYSTICK);
    return 1;
}

int OnControllerFound(const InputDeviceInstance* instance, void* /*context*/) {
    if (InputSucceeded(directInput->CreateDevice(instance->guidInstance, &controllerDevice))) {
        return INPUT_ENUM_STOP;
    }
    return INPUT_ENUM_CONTINUE;
}

int ReleaseInput() {
    Unacquire(mouseDevice);
    Unacquire(keyboardDevice);
    Unacquire(controllerDevice);
    Release(&mouseDevice);
    Release(&keyboardDevice);
    Release(&controllerDevice);
    // The system goes last, once nothing it created is left.
    if (directInput != nullptr) {
        directInput->Release();
        directInput = nullptr;
    }
    return 1;
}
