#pragma once
// Input devices read by polling: the calls that the client's input set-up and key reading make.
//
// The shape is DirectInput 8's, so that platform/win32 passes each call straight through: an input
// system creates devices by guid and enumerates the attached game controllers; a device gets a
// cooperative level and one of three predefined data formats, is acquired, and delivers its whole
// state in one GetDeviceState call; a keyboard also keeps the changes of its keys in a buffer, to
// be taken with GetDeviceData. platform/sdl implements the same calls on SDL2, and
// platform/fake/ScriptedInput a scripted version for tests. Exactly one of them is linked.
//
// Results are InputResult codes: >= 0 success, < 0 failure. Each backend translates its native
// errors into the codes below once; no native code leaves it. Nothing here throws.
//
// Objects are owned by whoever created them and end with their Release call, after which the
// pointer must not be used. Release the devices before the system that created them. All calls are
// made on the thread that pumps the window's events.

#include "platform/Handles.h"
#include "platform/InputScanCodes.h"

#include <cstdint>

using InputResult = std::int32_t;

constexpr InputResult INPUT_OK = 0;
// Success without effect: Acquire of an acquired device, Unacquire of one that is not acquired.
constexpr InputResult INPUT_NOEFFECT = 1;
// The device was acquired, but the acquisition has been lost since (the window left the
// foreground). Acquire again; while the window is in the background Acquire fails as well.
constexpr InputResult INPUT_LOST = static_cast<InputResult>(0x8007001EU);
// The device is not acquired (never acquired, unacquired, or lost and already reported).
constexpr InputResult INPUT_NOT_ACQUIRED = static_cast<InputResult>(0x8007000CU);
// The call is not allowed while the device is acquired (SetCooperativeLevel, SetDataFormat).
constexpr InputResult INPUT_ACQUIRED = static_cast<InputResult>(0x800700AAU);
// Foreground access was asked for, but the window is not in the foreground.
constexpr InputResult INPUT_OTHER_APP_HAS_PRIO = static_cast<InputResult>(0x80070005U);
// A null pointer, a bad flag combination, a format the device cannot take, a size that does not
// match the data format, or Acquire before SetDataFormat.
constexpr InputResult INPUT_INVALID_PARAM = static_cast<InputResult>(0x80070057U);
// The backend does not offer what was asked for (for example exclusive access).
constexpr InputResult INPUT_UNSUPPORTED = static_cast<InputResult>(0x80004001U);
// No such device: an unknown guid, or a controller that has been unplugged.
constexpr InputResult INPUT_DEVICE_NOT_REGISTERED = static_cast<InputResult>(0x80040154U);
// InputCreate was asked for a version other than INPUT_VERSION.
constexpr InputResult INPUT_BAD_VERSION = static_cast<InputResult>(0x8007047EU);
// GetDeviceData on a device without a buffer (SetBufferSize never called, or called with 0).
constexpr InputResult INPUT_NOT_BUFFERED = static_cast<InputResult>(0x80040207U);
// GetDeviceData succeeded, but the buffer filled up since the previous call and the changes that
// did not fit were lost. The same number as INPUT_NOEFFECT, as in DirectInput.
constexpr InputResult INPUT_BUFFER_OVERFLOW = 1;
// Any other failure of the platform.
constexpr InputResult INPUT_FAILED = static_cast<InputResult>(0x80004005U);

inline bool InputSucceeded(InputResult result) {
    return result >= 0;
}
inline bool InputFailed(InputResult result) {
    return result < 0;
}

// The interface version that InputCreate accepts.
constexpr std::uint32_t INPUT_VERSION = 0x0800;

// Cooperative level flags: exactly one of EXCLUSIVE and NONEXCLUSIVE, and exactly one of
// FOREGROUND and BACKGROUND. A FOREGROUND device delivers data only while its window is in the
// foreground, and loses its acquisition when the window leaves it. A device whose level was never
// set behaves as NONEXCLUSIVE | BACKGROUND.
constexpr std::uint32_t COOP_EXCLUSIVE = 0x01;
constexpr std::uint32_t COOP_NONEXCLUSIVE = 0x02;
constexpr std::uint32_t COOP_FOREGROUND = 0x04;
constexpr std::uint32_t COOP_BACKGROUND = 0x08;
constexpr std::uint32_t COOP_NOWINKEY = 0x10;

// EnumDevices: the device class of game controllers, and the flag that offers attached ones only.
constexpr std::uint32_t INPUT_CLASS_GAMECTRL = 4;
constexpr std::uint32_t INPUT_ENUM_ATTACHEDONLY = 1;

// What an enumeration callback returns.
constexpr int INPUT_ENUM_STOP = 0;
constexpr int INPUT_ENUM_CONTINUE = 1;

// A device or device-instance identifier: 16 bytes in the layout of a Windows GUID.
struct InputGuid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
    bool operator==(const InputGuid&) const = default;
};
static_assert(sizeof(InputGuid) == 16);

// The system keyboard and the system mouse, on every backend.
constexpr InputGuid INPUT_SYS_KEYBOARD = {
    0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr InputGuid INPUT_SYS_MOUSE = {
    0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// One device offered by EnumDevices. guidInstance is what CreateDevice takes to open it; it is
// valid only for the lifetime of the system that offered it.
struct InputDeviceInstance {
    InputGuid guidInstance;
};

// Called by EnumDevices once per offered device, with the context given to EnumDevices. The
// instance is valid only during the call. Returns INPUT_ENUM_STOP or INPUT_ENUM_CONTINUE.
using InputEnumCallback = int (*)(const InputDeviceInstance* instance, void* context);

// The three predefined data formats, each with the size of the state that GetDeviceState fills.
enum class InputDataFormat {
    KEYBOARD, // 256 bytes, one per scan code (SCAN_*), 0x80 while the key is down, else 0
    MOUSE2,   // 20 bytes, InputMouseState
    JOYSTICK, // 80 bytes, InputJoystickState
};

constexpr std::uint32_t KEYBOARD_STATE_BYTES = 256;
constexpr std::uint32_t MOUSE_STATE_BYTES = 20;
constexpr std::uint32_t JOYSTICK_STATE_BYTES = 80;

// One buffered change of a keyboard key: offset is the key's scan code (SCAN_*), and data has the
// bit 0x80 set when the key went down, clear when it went up. Holding a key down makes no changes.
struct InputDeviceData {
    std::uint32_t offset;
    std::uint32_t data;
};

// The mouse state: relative axes (movement since the previous read; the wheel in steps of 120 per
// notch) and eight buttons (0 left, 1 right, 2 middle, 3 and 4 the side buttons), 0x80 while down.
struct InputMouseState {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
    std::uint8_t buttons[8];
};
static_assert(sizeof(InputMouseState) == MOUSE_STATE_BYTES);

// The game controller state: absolute axes in 0..65535 (32768 centred, 0 for an axis the device
// does not have), point-of-view hats in hundredths of a degree clockwise from straight ahead
// (0xFFFFFFFF centred or absent), 32 buttons, 0x80 while down.
struct InputJoystickState {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
    std::int32_t rx;
    std::int32_t ry;
    std::int32_t rz;
    std::int32_t sliders[2];
    std::uint32_t povs[4];
    std::uint8_t buttons[32];
};
static_assert(sizeof(InputJoystickState) == JOYSTICK_STATE_BYTES);

class InputDevice {
  public:
    // Sets how the device shares its data with other programs (COOP_* flags). window must be the
    // program's top-level window when COOP_FOREGROUND is given. Not allowed while acquired.
    virtual InputResult SetCooperativeLevel(WindowHandle window, std::uint32_t flags) = 0;

    // Chooses the layout of the state. Required before Acquire; not allowed while acquired.
    virtual InputResult SetDataFormat(InputDataFormat format) = 0;

    // Starts delivering data. Fails with INPUT_OTHER_APP_HAS_PRIO for a foreground device whose
    // window is in the background. INPUT_NOEFFECT when already acquired.
    virtual InputResult Acquire() = 0;

    // Stops delivering data. INPUT_NOEFFECT when not acquired.
    virtual InputResult Unacquire() = 0;

    // Copies the current state into data, whose size must equal the data format's state size.
    // Fails with INPUT_LOST once after a lost acquisition, then with INPUT_NOT_ACQUIRED until the
    // device is acquired again; data is left unchanged on failure.
    virtual InputResult GetDeviceState(std::uint32_t size, void* data) = 0;

    // Keyboard only: keeps up to size changes of the keys between two GetDeviceData calls; 0, the
    // start value, keeps none. Not allowed while acquired. INPUT_UNSUPPORTED on other devices.
    virtual InputResult SetBufferSize(std::uint32_t size) = 0;

    // Moves the oldest buffered changes, at most *count of them, into data, oldest first, and sets
    // *count to the number moved; the rest stay for the next call. Changes are buffered only while
    // the device is acquired, and Acquire starts with an empty buffer. INPUT_BUFFER_OVERFLOW
    // (a success) when changes were lost to a full buffer since the previous call. Fails with
    // INPUT_NOT_BUFFERED without a buffer, and like GetDeviceState while not acquired (*count is
    // then 0); the one INPUT_LOST after a lost acquisition goes to whichever of the two comes
    // first.
    virtual InputResult GetDeviceData(InputDeviceData* data, std::uint32_t* count) = 0;

    // Unacquires the device if need be and destroys it.
    virtual void Release() = 0;

  protected:
    virtual ~InputDevice() = default;
};

class InputSystem {
  public:
    // Opens the device with the given guid (INPUT_SYS_KEYBOARD, INPUT_SYS_MOUSE or an enumerated
    // guidInstance) and stores it in *device, or stores null and fails. The caller owns the device.
    virtual InputResult CreateDevice(const InputGuid& guid, InputDevice** device) = 0;

    // Offers each device of deviceClass (INPUT_CLASS_GAMECTRL) to callback, in the backend's order,
    // until the callback returns INPUT_ENUM_STOP or none is left. flags: INPUT_ENUM_ATTACHEDONLY.
    // Succeeds also when no device is offered.
    virtual InputResult EnumDevices(std::uint32_t deviceClass, InputEnumCallback callback,
                                    void* context, std::uint32_t flags) = 0;

    // Destroys the system; its devices must have been released before.
    virtual void Release() = 0;

  protected:
    virtual ~InputSystem() = default;
};

// Creates the input system for the program's module and stores it in *system, or stores null and
// fails (INPUT_BAD_VERSION for a version other than INPUT_VERSION). The caller owns the system.
InputResult InputCreate(ModuleHandle module, std::uint32_t version, InputSystem** system);
