// InputDevice.h as a script: see ScriptedInput.h.
#include "platform/fake/ScriptedInput.h"

#include "platform/fake/FakeTimeline.h"

#include <cstring>
#include <utility>

// The keyboard queues in it are used up as the devices are called, so after a run they hold only
// what was not asked for.
ScriptedInputScript scriptedInput;
std::vector<std::string> scriptedInputCalls;

namespace {

// Scripted controllers are told apart by their guidInstance: this mark in data1's upper half and
// the controller's index in its lower half.
constexpr std::uint32_t CONTROLLER_GUID_MARK = 0x5C400000;
// Controller 2 gets data1 0x5C400002, and this mask turns that back into 2.
constexpr std::uint32_t CONTROLLER_INDEX_MASK = 0x0000FFFF;

// Unacquire and Release lines, the system's release included, also go to the timeline shared with
// other fakes, where their order against notes such as NetCleanup can be seen.
void Record(const std::string& line) {
    scriptedInputCalls.push_back(line);
    if (line.starts_with("Unacquire ") || line.starts_with("Release ")) {
        FakeTimelineNote("input " + line);
    }
}

const char* FormatName(InputDataFormat format) {
    switch (format) {
    case InputDataFormat::KEYBOARD:
        return "KEYBOARD";
    case InputDataFormat::MOUSE2:
        return "MOUSE2";
    case InputDataFormat::JOYSTICK:
        return "JOYSTICK";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

InputGuid ControllerGuid(std::size_t index) {
    InputGuid guid;
    guid.data1 = CONTROLLER_GUID_MARK | static_cast<std::uint32_t>(index);
    return guid;
}

// Created by CreateDevice and owned by whoever received it, until Release deletes it. It holds
// just its name and reads the global script at each call, so a script changed later affects
// devices that already exist.
class ScriptedDevice final : public InputDevice {
  public:
    explicit ScriptedDevice(std::string deviceName) : name(std::move(deviceName)) {}

    InputResult SetCooperativeLevel(WindowHandle window, std::uint32_t flags) override {
        Record("SetCooperativeLevel " + name + " " + std::to_string(window.value) + " " +
               std::to_string(flags));
        return INPUT_OK;
    }

    InputResult SetDataFormat(InputDataFormat format) override {
        Record("SetDataFormat " + name + " " + FormatName(format));
        return INPUT_OK;
    }

    InputResult Acquire() override {
        Record("Acquire " + name);
        // Only the keyboard takes from the queue; an Acquire of the mouse or a controller leaves
        // the entries for it.
        if (name != "keyboard" || scriptedInput.keyboardAcquires.empty()) {
            return INPUT_OK;
        }
        InputResult result = scriptedInput.keyboardAcquires.front();
        scriptedInput.keyboardAcquires.pop_front();
        return result;
    }

    InputResult Unacquire() override {
        Record("Unacquire " + name);
        return INPUT_OK;
    }

    InputResult GetDeviceState(std::uint32_t size, void* data) override {
        Record("GetDeviceState " + name + " " + std::to_string(size));
        // Other devices report success without writing to data.
        if (name != "keyboard") {
            return INPUT_OK;
        }
        // A call with a wrong size or no buffer is recorded but uses up no scripted read.
        if (size != KEYBOARD_STATE_BYTES || data == nullptr) {
            return INPUT_INVALID_PARAM;
        }
        ScriptedKeyboardRead read;
        if (!scriptedInput.keyboardReads.empty()) {
            read = scriptedInput.keyboardReads.front();
            scriptedInput.keyboardReads.pop_front();
        }
        // A failed read leaves the caller's buffer as it was.
        if (InputSucceeded(read.result)) {
            std::memcpy(data, read.keys.data(), read.keys.size());
        }
        return read.result;
    }

    InputResult SetBufferSize(std::uint32_t size) override {
        Record("SetBufferSize " + name + " " + std::to_string(size));
        return INPUT_OK;
    }

    InputResult GetDeviceData(InputDeviceData* data, std::uint32_t* count) override;

    void Release() override {
        // The line is recorded first because name is gone once the object deletes itself.
        Record("Release " + name);
        delete this;
    }

  private:
    std::string name;
};

InputResult ScriptedDevice::GetDeviceData(InputDeviceData* data, std::uint32_t* count) {
    // A null count is recorded as 0.
    Record("GetDeviceData " + name + " " + std::to_string(count != nullptr ? *count : 0));
    if (data == nullptr || count == nullptr) {
        return INPUT_INVALID_PARAM;
    }
    // On entry count is the room in data, on return the number of changes stored. It is zeroed
    // here so that the empty and failing returns below report none.
    std::uint32_t wanted = *count;
    *count = 0;
    if (name != "keyboard" || scriptedInput.keyboardChanges.empty()) {
        return INPUT_OK;
    }
    ScriptedKeyboardChanges script = scriptedInput.keyboardChanges.front();
    // Taken off before the result is looked at, so a failing entry is used up too.
    scriptedInput.keyboardChanges.pop_front();
    if (InputFailed(script.result)) {
        return script.result;
    }
    for (const InputDeviceData& change : script.changes) {
        // With room for 2 and 3 scripted changes, two are stored and count ends at 2; the third is
        // lost, since its entry has already left the queue.
        if (*count == wanted) {
            break;
        }
        data[(*count)++] = change;
    }
    return script.result;
}

// Devices keep no link to the system, so they can outlive its Release.
class ScriptedSystem final : public InputSystem {
  public:
    InputResult CreateDevice(const InputGuid& guid, InputDevice** device) override;
    InputResult EnumDevices(std::uint32_t deviceClass, InputEnumCallback callback, void* context,
                            std::uint32_t flags) override;

    void Release() override {
        Record("Release system");
        delete this;
    }
};

// The device name and scripted creation result for a guid; false for a guid the script lacks.
bool LookUpDevice(const InputGuid& guid, std::string* name, InputResult* result) {
    if (guid == INPUT_SYS_KEYBOARD) {
        *name = "keyboard";
        *result = scriptedInput.keyboardResult;
        return true;
    }
    if (guid == INPUT_SYS_MOUSE) {
        *name = "mouse";
        *result = scriptedInput.mouseResult;
        return true;
    }
    // The lower half alone proves nothing, so the guid is rebuilt from the index and compared
    // whole. With one controller, index 1 is refused even when the mark matches.
    std::size_t index = guid.data1 & CONTROLLER_INDEX_MASK;
    if (guid != ControllerGuid(index) || index >= scriptedInput.controllers.size()) {
        return false;
    }
    *name = "controller" + std::to_string(index);
    *result = scriptedInput.controllers[index];
    return true;
}

InputResult ScriptedSystem::CreateDevice(const InputGuid& guid, InputDevice** device) {
    if (device == nullptr) {
        Record("CreateDevice ?");
        return INPUT_INVALID_PARAM;
    }
    *device = nullptr;
    std::string name;
    // What an unknown guid returns, as LookUpDevice leaves both outputs alone when it fails.
    InputResult result = INPUT_DEVICE_NOT_REGISTERED;
    if (!LookUpDevice(guid, &name, &result)) {
        Record("CreateDevice ?");
        return result;
    }
    Record("CreateDevice " + name);
    // On a scripted failure the caller's pointer stays null.
    if (InputSucceeded(result)) {
        *device = new ScriptedDevice(name);
    }
    return result;
}

InputResult ScriptedSystem::EnumDevices(std::uint32_t deviceClass, InputEnumCallback callback,
                                        void* context, std::uint32_t flags) {
    Record("EnumDevices " + std::to_string(deviceClass) + " " + std::to_string(flags));
    // A scripted failure comes before the callback check, so it is returned even for a null
    // callback.
    if (InputFailed(scriptedInput.enumResult)) {
        return scriptedInput.enumResult;
    }
    if (callback == nullptr) {
        return INPUT_INVALID_PARAM;
    }
    // Every controller is offered whatever deviceClass and flags say; they are only recorded. The
    // instance lives for one callback, which must copy what it wants to keep.
    for (std::size_t index = 0; index < scriptedInput.controllers.size(); ++index) {
        InputDeviceInstance instance;
        instance.guidInstance = ControllerGuid(index);
        // Stopping early is no failure: the scripted result is still returned.
        if (callback(&instance, context) == INPUT_ENUM_STOP) {
            break;
        }
    }
    return scriptedInput.enumResult;
}

} // namespace

// The module and version are recorded but not checked. The caller owns the new system and ends it
// with Release.
InputResult InputCreate(ModuleHandle module, std::uint32_t version, InputSystem** system) {
    Record("InputCreate " + std::to_string(module.value) + " " + std::to_string(version));
    if (system == nullptr) {
        return INPUT_INVALID_PARAM;
    }
    *system = nullptr;
    if (InputSucceeded(scriptedInput.createResult)) {
        *system = new ScriptedSystem;
    }
    return scriptedInput.createResult;
}

void ResetScriptedInput() {
    scriptedInput = ScriptedInputScript{};
    scriptedInputCalls.clear();
}

ScriptedKeyboardRead KeysDown(std::initializer_list<std::uint8_t> keys) {
    ScriptedKeyboardRead read;
    // A key given twice just sets the same byte again, and with no keys the read has every key up.
    for (std::uint8_t key : keys) {
        read.keys[key] = 0x80;
    }
    return read;
}

ScriptedKeyboardChanges Changes(std::initializer_list<InputDeviceData> changes) {
    ScriptedKeyboardChanges script;
    script.changes = changes;
    return script;
}

InputDeviceData WentDown(std::uint8_t key) {
    return InputDeviceData{key, 0x80};
}

InputDeviceData WentUp(std::uint8_t key) {
    return InputDeviceData{key, 0x00};
}

ScriptedKeyboardRead FailedRead(InputResult result) {
    ScriptedKeyboardRead read;
    read.result = result;
    return read;
}

std::vector<std::string> ScriptedCallsNamed(const std::string& name) {
    std::vector<std::string> lines;
    for (const std::string& line : scriptedInputCalls) {
        // The name must end where the line ends or at a space, so "GetDevice" does not match
        // "GetDeviceState keyboard 256". A device may be part of the name: "Release controller1"
        // does not find "Release controller10".
        if (line.compare(0, name.size(), name) == 0 &&
            (line.size() == name.size() || line[name.size()] == ' ')) {
            lines.push_back(line);
        }
    }
    return lines;
}
