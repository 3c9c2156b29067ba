#include "client/input/InputDevices.h"

#include "client/input/KeyDispatch.h"

#include <algorithm>
#include <iterator>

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
    if (InputFailed(InputCreate(module, INPUT_VERSION, &input.directInput))) {
        return 0;
    }
    if (InputFailed(input.directInput->CreateDevice(INPUT_SYS_KEYBOARD, &input.keyboardDevice))) {
        return 0;
    }
    SetUpDevice(input.keyboardDevice, window, InputDataFormat::KEYBOARD);
    if (InputFailed(input.directInput->CreateDevice(INPUT_SYS_MOUSE, &input.mouseDevice))) {
        return 0;
    }
    SetUpDevice(input.mouseDevice, window, InputDataFormat::MOUSE2);
    if (InputFailed(input.directInput->EnumDevices(INPUT_CLASS_GAMECTRL, OnControllerFound, &input,
                                                   INPUT_ENUM_ATTACHEDONLY))) {
        return 0;
    }
    SetUpDevice(input.controllerDevice, window, InputDataFormat::JOYSTICK);
    return 1;
}

int OnControllerFound(const InputDeviceInstance* instance, void* context) {
    auto* input = static_cast<InputState*>(context);
    if (InputSucceeded(
            input->directInput->CreateDevice(instance->guidInstance, &input->controllerDevice))) {
        return INPUT_ENUM_STOP;
    }
    return INPUT_ENUM_CONTINUE;
}

int ReleaseInput(InputState& input) {
    Unacquire(input.mouseDevice);
    Unacquire(input.keyboardDevice);
    Unacquire(input.controllerDevice);
    Release(&input.mouseDevice);
    Release(&input.keyboardDevice);
    Release(&input.controllerDevice);
    // The system goes last, once nothing it created is left.
    if (input.directInput != nullptr) {
        input.directInput->Release();
        input.directInput = nullptr;
    }
    return 1;
}
