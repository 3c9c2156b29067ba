// InputDevice.h on DirectInput 8. The interface has DirectInput's shape and values (the
// cooperative flags, the enumeration constants, the guids, the state layouts and the error codes),
// so every call goes straight through; what is done here is the choice of the predefined data
// format, the guid copy, the enumeration callback's forwarding and the one translation of results.
#define DIRECTINPUT_VERSION 0x0800
#include "platform/InputDevice.h"
#include "platform/win32/Win32Handles.h"

#include <dinput.h>

#include <cstring>
#include <new>

namespace {

// DirectInput's codes are the interface's own numbers; they pass unchanged, and any other
// failure becomes INPUT_FAILED so that no unknown code leaves the backend.
InputResult TranslateInputResult(HRESULT result) {
    if (result == S_FALSE) {
        return INPUT_NOEFFECT; // DI_NOEFFECT, also DI_NOTATTACHED and DI_BUFFEROVERFLOW
    }
    if (SUCCEEDED(result)) {
        return INPUT_OK;
    }
    switch (static_cast<InputResult>(result)) {
    case INPUT_LOST:
    case INPUT_NOT_ACQUIRED:
    case INPUT_ACQUIRED:
    case INPUT_OTHER_APP_HAS_PRIO:
    case INPUT_INVALID_PARAM:
    case INPUT_UNSUPPORTED:
    case INPUT_DEVICE_NOT_REGISTERED:
    case INPUT_BAD_VERSION:
        return static_cast<InputResult>(result);
    default:
        break;
    }
    if (result == DIERR_BETADIRECTINPUTVERSION) {
        return INPUT_BAD_VERSION;
    }
    if (result == E_HANDLE || result == E_POINTER) {
        return INPUT_INVALID_PARAM; // a window that is no window, a null pointer
    }
    return INPUT_FAILED;
}

GUID ToNativeGuid(const InputGuid& guid) {
    GUID native;
    native.Data1 = guid.data1;
    native.Data2 = guid.data2;
    native.Data3 = guid.data3;
    std::memcpy(native.Data4, guid.data4, sizeof native.Data4);
    return native;
}

InputGuid FromNativeGuid(const GUID& native) {
    InputGuid guid;
    guid.data1 = native.Data1;
    guid.data2 = native.Data2;
    guid.data3 = native.Data3;
    std::memcpy(guid.data4, native.Data4, sizeof guid.data4);
    return guid;
}

const DIDATAFORMAT* NativeFormat(InputDataFormat format) {
    switch (format) {
    case InputDataFormat::KEYBOARD:
        return &c_dfDIKeyboard;
    case InputDataFormat::MOUSE2:
        return &c_dfDIMouse2;
    case InputDataFormat::JOYSTICK:
        return &c_dfDIJoystick;
    }
    return nullptr;
}

class DirectInputDevice final : public InputDevice {
  public:
    // Takes over the caller's reference to device.
    explicit DirectInputDevice(IDirectInputDevice8A* device) : native(device) {}

    DirectInputDevice(const DirectInputDevice&) = delete;
    DirectInputDevice& operator=(const DirectInputDevice&) = delete;

    InputResult SetCooperativeLevel(WindowHandle window, std::uint32_t flags) override {
        return TranslateInputResult(native->SetCooperativeLevel(ToHwnd(window), flags));
    }

    InputResult SetDataFormat(InputDataFormat format) override {
        const DIDATAFORMAT* nativeFormat = NativeFormat(format);
        if (nativeFormat == nullptr) {
            return INPUT_INVALID_PARAM;
        }
        return TranslateInputResult(native->SetDataFormat(nativeFormat));
    }

    InputResult Acquire() override { return TranslateInputResult(native->Acquire()); }
    InputResult Unacquire() override { return TranslateInputResult(native->Unacquire()); }

    InputResult GetDeviceState(std::uint32_t size, void* data) override {
        return TranslateInputResult(native->GetDeviceState(size, data));
    }

    // DirectInput unacquires a device when its last reference goes.
    void Release() override {
        native->Release();
        delete this;
    }

  private:
    ~DirectInputDevice() override = default;

    IDirectInputDevice8A* native;
};

// What EnumDevices hands its native callback: the portable callback and its context.
struct EnumForwarding {
    InputEnumCallback callback;
    void* context;
};

BOOL CALLBACK ForwardEnumeratedDevice(LPCDIDEVICEINSTANCEA native, LPVOID reference) {
    const auto* forwarding = static_cast<const EnumForwarding*>(reference);
    InputDeviceInstance instance;
    instance.guidInstance = FromNativeGuid(native->guidInstance);
    return forwarding->callback(&instance, forwarding->context) == INPUT_ENUM_STOP
               ? DIENUM_STOP
               : DIENUM_CONTINUE;
}

class DirectInputSystem final : public InputSystem {
  public:
    // Takes over the caller's reference to directInput.
    explicit DirectInputSystem(IDirectInput8A* directInput) : native(directInput) {}

    DirectInputSystem(const DirectInputSystem&) = delete;
    DirectInputSystem& operator=(const DirectInputSystem&) = delete;

    InputResult CreateDevice(const InputGuid& guid, InputDevice** device) override;

    InputResult EnumDevices(std::uint32_t deviceClass, InputEnumCallback callback, void* context,
                            std::uint32_t flags) override {
        if (callback == nullptr) {
            return INPUT_INVALID_PARAM;
        }
        EnumForwarding forwarding{callback, context};
        return TranslateInputResult(
            native->EnumDevices(deviceClass, ForwardEnumeratedDevice, &forwarding, flags));
    }

    void Release() override {
        native->Release();
        delete this;
    }

  private:
    ~DirectInputSystem() override = default;

    IDirectInput8A* native;
};

InputResult DirectInputSystem::CreateDevice(const InputGuid& guid, InputDevice** device) {
    if (device == nullptr) {
        return INPUT_INVALID_PARAM;
    }
    *device = nullptr;
    GUID nativeGuid = ToNativeGuid(guid);
    IDirectInputDevice8A* created = nullptr;
    InputResult result = TranslateInputResult(native->CreateDevice(nativeGuid, &created, nullptr));
    if (InputFailed(result)) {
        return result;
    }
    *device = new (std::nothrow) DirectInputDevice(created);
    if (*device == nullptr) {
        created->Release();
        return INPUT_FAILED;
    }
    return result;
}

} // namespace

InputResult InputCreate(ModuleHandle module, std::uint32_t version, InputSystem** system) {
    if (system == nullptr) {
        return INPUT_INVALID_PARAM;
    }
    *system = nullptr;
    // DirectInput itself refuses older and newer versions with two codes of its own; both are the
    // one answer of the interface.
    if (version != INPUT_VERSION) {
        return INPUT_BAD_VERSION;
    }
    void* created = nullptr;
    InputResult result = TranslateInputResult(
        DirectInput8Create(ToHinstance(module), version, IID_IDirectInput8A, &created, nullptr));
    if (InputFailed(result)) {
        return result;
    }
    auto* directInput = static_cast<IDirectInput8A*>(created);
    *system = new (std::nothrow) DirectInputSystem(directInput);
    if (*system == nullptr) {
        directInput->Release();
        return INPUT_FAILED;
    }
    return result;
}
