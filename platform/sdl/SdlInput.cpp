// InputDevice.h on SDL2: the input system, which opens the keyboard, the mouse and the attached
// joysticks. The window layer initialises SDL's video and pumps its events; the system adds the
// joystick subsystem for as long as it lives.
#include "platform/InputDevice.h"
#include "platform/sdl/SdlInputDevice.h"

#include <SDL.h>

namespace {

// A controller's guidInstance: SDL's joystick instance id in data1, and this mark in the rest so
// that no other guid is taken for one.
constexpr std::uint16_t CONTROLLER_MARK_2 = 0x5D1A;
constexpr std::uint16_t CONTROLLER_MARK_3 = 0x10C7;

InputGuid ControllerGuid(SDL_JoystickID instanceId) {
    InputGuid guid;
    guid.data1 = static_cast<std::uint32_t>(instanceId);
    guid.data2 = CONTROLLER_MARK_2;
    guid.data3 = CONTROLLER_MARK_3;
    return guid;
}

bool IsControllerGuid(const InputGuid& guid) {
    return guid == ControllerGuid(static_cast<SDL_JoystickID>(guid.data1));
}

class SdlInputSystem final : public InputSystem {
  public:
    SdlInputSystem() : joysticksReady(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {}

    ~SdlInputSystem() override {
        if (joysticksReady) {
            SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        }
    }

    SdlInputSystem(const SdlInputSystem&) = delete;
    SdlInputSystem& operator=(const SdlInputSystem&) = delete;

    InputResult CreateDevice(const InputGuid& guid, InputDevice** device) override;
    InputResult EnumDevices(std::uint32_t deviceClass, InputEnumCallback callback, void* context,
                            std::uint32_t flags) override;
    void Release() override { delete this; }

  private:
    // Without the joystick subsystem the keyboard and the mouse still work; no controller is
    // offered.
    bool joysticksReady;
};

InputResult SdlInputSystem::CreateDevice(const InputGuid& guid, InputDevice** device) {
    if (device == nullptr) {
        return INPUT_INVALID_PARAM;
    }
    SdlInputDevice* created = nullptr;
    if (guid == INPUT_SYS_KEYBOARD) {
        created = NewSdlKeyboard();
    } else if (guid == INPUT_SYS_MOUSE) {
        created = NewSdlMouse();
    } else if (joysticksReady && IsControllerGuid(guid)) {
        created = NewSdlController(static_cast<SDL_JoystickID>(guid.data1));
    }
    *device = created;
    return created != nullptr ? INPUT_OK : INPUT_DEVICE_NOT_REGISTERED;
}

// SDL knows attached joysticks only, so INPUT_ENUM_ATTACHEDONLY changes nothing.
InputResult SdlInputSystem::EnumDevices(std::uint32_t deviceClass, InputEnumCallback callback,
                                        void* context, std::uint32_t /*flags*/) {
    if (callback == nullptr || deviceClass != INPUT_CLASS_GAMECTRL) {
        return INPUT_INVALID_PARAM;
    }
    int count = joysticksReady ? SDL_NumJoysticks() : 0;
    for (int index = 0; index < count; ++index) {
        SDL_JoystickID instanceId = SDL_JoystickGetDeviceInstanceID(index);
        if (instanceId < 0) {
            continue;
        }
        InputDeviceInstance instance;
        instance.guidInstance = ControllerGuid(instanceId);
        if (callback(&instance, context) == INPUT_ENUM_STOP) {
            break;
        }
    }
    return INPUT_OK;
}

} // namespace

InputResult InputCreate(ModuleHandle /*module*/, std::uint32_t version, InputSystem** system) {
    if (system == nullptr) {
        return INPUT_INVALID_PARAM;
    }
    *system = nullptr;
    if (version != INPUT_VERSION) {
        return INPUT_BAD_VERSION;
    }
    *system = new SdlInputSystem;
    return INPUT_OK;
}
