// InputDevice.h on DirectInput 8. The interface has DirectInput's shape and values (the
// cooperative flags, the enumeration constants, the guids, the state layouts and the error codes),
// so every call goes straight through; what is done here is the choice of the predefined data
// format, the guid copy, the enumeration callback's forwarding, the keyboard's buffered changes in
// the interface's own record, and the one translation of results.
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
    case INPUT_NOT_BUFFERED:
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

// The native records that one GetDeviceData call asks DirectInput for; a caller that asks for
// more is served in several native calls.
constexpr DWORD DATA_CHUNK = 32;

class DirectInputDevice final : public InputDevice {
  public:
    // Takes over the caller's reference to device; isKeyboard for the system keyboard.
    DirectInputDevice(IDirectInputDevice8A* device, bool isKeyboard)
        : native(device), keyboard(isKeyboard) {}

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

    // DirectInput would buffer the other devices too, in records of their own offsets; the game
    // buffers the keyboard alone, and the interface offers no more.
    InputResult SetBufferSize(std::uint32_t size) override {
        if (!keyboard) {
            return INPUT_UNSUPPORTED;
        }
        DIPROPDWORD property{};
        property.diph.dwSize = sizeof property;
        property.diph.dwHeaderSize = sizeof property.diph;
        property.diph.dwObj = 0;
        property.diph.dwHow = DIPH_DEVICE;
        property.dwData = size;
        return TranslateInputResult(native->SetProperty(DIPROP_BUFFERSIZE, &property.diph));
    }

    InputResult GetDeviceData(InputDeviceData* data, std::uint32_t* count) override;

    // DirectInput unacquires a device when its last reference goes.
    void Release() override {
        native->Release();
        delete this;
    }

  private:
    ~DirectInputDevice() override = default;

    IDirectInputDevice8A* native;
    bool keyboard;
};

// With c_dfDIKeyboard a record's offset is the key's scan code, and its data holds the key's state
// byte (0x80 down) in the low byte.
InputResult DirectInputDevice::GetDeviceData(InputDeviceData* data, std::uint32_t* count) {
    if (data == nullptr || count == nullptr) {
        return INPUT_INVALID_PARAM;
    }
    std::uint32_t wanted = *count;
    *count = 0;
    InputResult overall = INPUT_OK;
    while (*count < wanted) {
        DIDEVICEOBJECTDATA records[DATA_CHUNK];
        DWORD asked = wanted - *count < DATA_CHUNK ? wanted - *count : DATA_CHUNK;
        DWORD got = asked;
        InputResult result = TranslateInputResult(
            native->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &got, 0));
        if (InputFailed(result)) {
            // Records taken before a failure are still handed out, the failure with the next call.
            return *count > 0 ? overall : result;
        }
        if (result == INPUT_BUFFER_OVERFLOW) {
            overall = INPUT_BUFFER_OVERFLOW;
        }
        for (DWORD i = 0; i < got && i < asked; ++i) {
            data[*count].offset = records[i].dwOfs;
            data[*count].data = records[i].dwData & 0xFF;
            ++*count;
        }
        if (got < asked) {
            break;
        }
    }
    return overall;
}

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
    *device = new (std::nothrow) DirectInputDevice(created, guid == INPUT_SYS_KEYBOARD);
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
