// InputDevice.h on SDL2 where users meet it: real windows on a private X server, keys and mouse
// input sent with xdotool, the window layer pumping the events.
#include "platform/FrameWait.h"
#include "platform/InputDevice.h"
#include "platform/Window.h"
#include "tests/platform/TestWindow.h"
#include "tests/support/XvfbServer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t FOREGROUND = COOP_NONEXCLUSIVE | COOP_FOREGROUND;
constexpr std::uint32_t BACKGROUND = COOP_NONEXCLUSIVE | COOP_BACKGROUND;

using KeyboardState = std::array<std::uint8_t, KEYBOARD_STATE_BYTES>;

int KeysDown(const KeyboardState& keys) {
    return static_cast<int>(std::count_if(keys.begin(), keys.end(), [](auto b) { return b != 0; }));
}

class SdlInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureXDisplay()) << "no Xvfb server";
        window = OpenTestWindow("input", 40);
        ASSERT_FALSE(window.IsNull());
        ASSERT_TRUE(FocusWindow(window));
        ASSERT_EQ(InputCreate(WndGetModuleHandle(), INPUT_VERSION, &system), INPUT_OK);
        ASSERT_NE(system, nullptr);
    }

    void TearDown() override {
        for (InputDevice* device : {keyboard, mouse}) {
            if (device != nullptr) {
                device->Release();
            }
        }
        if (system != nullptr) {
            system->Release();
        }
        CloseTestWindow(other);
        CloseTestWindow(window);
    }

    // The system keyboard, set up like the client's, with the given cooperative level.
    void OpenKeyboard(std::uint32_t level) {
        ASSERT_EQ(system->CreateDevice(INPUT_SYS_KEYBOARD, &keyboard), INPUT_OK);
        ASSERT_EQ(keyboard->SetCooperativeLevel(window, level), INPUT_OK);
        ASSERT_EQ(keyboard->SetDataFormat(InputDataFormat::KEYBOARD), INPUT_OK);
        ASSERT_EQ(keyboard->Acquire(), INPUT_OK);
    }

    InputResult ReadKeys() {
        PumpMessages();
        return keyboard->GetDeviceState(KEYBOARD_STATE_BYTES, keys.data());
    }

    // Waits until a read succeeds with exactly this key down (or, for SCAN code 0, none).
    bool WaitForOnly(std::uint8_t scan) {
        return PumpUntil([&] {
            return ReadKeys() == INPUT_OK &&
                   (scan == 0 ? KeysDown(keys) == 0 : keys[scan] == 0x80 && KeysDown(keys) == 1);
        });
    }

    void FocusOtherWindow() {
        if (other.IsNull()) {
            other = OpenTestWindow("other", 400);
        }
        ASSERT_FALSE(other.IsNull());
        ASSERT_TRUE(FocusWindow(other));
    }

    WindowHandle window;
    WindowHandle other;
    InputSystem* system = nullptr;
    InputDevice* keyboard = nullptr;
    InputDevice* mouse = nullptr;
    KeyboardState keys{};
};

struct KeyCase {
    const char* xdotoolName;
    std::uint8_t scan;
};

// Letters, digits, the extended keys that share a make code with a keypad or left-hand key, and
// the four arrows that the game binds. For a right-hand modifier xdotool presses the left one
// along with it, so those two are sent by their X key codes (numbers) instead.
constexpr KeyCase KEY_CASES[] = {
    {"Left", SCAN_LEFT},
    {"Right", SCAN_RIGHT},
    {"Up", SCAN_UP},
    {"Down", SCAN_DOWN},
    {"a", SCAN_A},
    {"z", SCAN_Z},
    {"1", SCAN_1},
    {"0", SCAN_0},
    {"Return", SCAN_RETURN},
    {"space", SCAN_SPACE},
    {"Escape", SCAN_ESCAPE},
    {"BackSpace", SCAN_BACK},
    {"Control_L", SCAN_LCONTROL},
    {"105", SCAN_RCONTROL},
    {"Shift_L", SCAN_LSHIFT},
    {"62", SCAN_RSHIFT},
    {"Alt_L", SCAN_LMENU},
    {"F1", SCAN_F1},
    {"F12", SCAN_F12},
    {"Home", SCAN_HOME},
    {"Prior", SCAN_PRIOR},
    {"Delete", SCAN_DELETE},
    {"KP_Enter", SCAN_NUMPADENTER},
    {"KP_Divide", SCAN_DIVIDE},
    {"KP_Subtract", SCAN_SUBTRACT},
};

TEST_F(SdlInputTest, KeysReachTheirScanCodes) {
    OpenKeyboard(FOREGROUND);
    ASSERT_TRUE(WaitForOnly(0));
    for (const KeyCase& key : KEY_CASES) {
        SCOPED_TRACE(key.xdotoolName);
        ASSERT_TRUE(SendWithXdotool(std::string("keydown ") + key.xdotoolName));
        EXPECT_TRUE(WaitForOnly(key.scan)) << "down: " << KeysDown(keys) << " keys";
        ASSERT_TRUE(SendWithXdotool(std::string("keyup ") + key.xdotoolName));
        EXPECT_TRUE(WaitForOnly(0));
    }
}

TEST_F(SdlInputTest, KeypadKeysKeepTheirOwnScanCodes) {
    OpenKeyboard(FOREGROUND);
    // Num Lock on, so that the keypad keys send digits; their codes lack the arrows' 0x80 bit.
    ASSERT_TRUE(SendWithXdotool("key Num_Lock"));
    for (const KeyCase& key : {KeyCase{"KP_4", SCAN_NUMPAD4}, KeyCase{"KP_8", SCAN_NUMPAD8}}) {
        SCOPED_TRACE(key.xdotoolName);
        ASSERT_TRUE(SendWithXdotool(std::string("keydown ") + key.xdotoolName));
        EXPECT_TRUE(PumpUntil([&] { return ReadKeys() == INPUT_OK && keys[key.scan] == 0x80; }));
        EXPECT_EQ(keys[SCAN_LEFT] | keys[SCAN_UP], 0);
        ASSERT_TRUE(SendWithXdotool(std::string("keyup ") + key.xdotoolName));
    }
}

TEST_F(SdlInputTest, ForegroundKeyboardFailsWithoutFocusUntilAcquiredAgain) {
    OpenKeyboard(FOREGROUND);
    ASSERT_EQ(ReadKeys(), INPUT_OK);

    FocusOtherWindow();
    EXPECT_EQ(ReadKeys(), INPUT_LOST);
    EXPECT_EQ(ReadKeys(), INPUT_NOT_ACQUIRED);
    EXPECT_EQ(keyboard->Acquire(), INPUT_OTHER_APP_HAS_PRIO);
    ASSERT_TRUE(SendWithXdotool("keydown Left"));
    EXPECT_EQ(ReadKeys(), INPUT_NOT_ACQUIRED);

    ASSERT_TRUE(FocusWindow(window));
    EXPECT_EQ(ReadKeys(), INPUT_NOT_ACQUIRED); // focus alone does not acquire
    EXPECT_EQ(keyboard->Acquire(), INPUT_OK);
    // The key held all along is down once the window is back.
    EXPECT_TRUE(WaitForOnly(SCAN_LEFT));
    ASSERT_TRUE(SendWithXdotool("keyup Left"));
}

TEST_F(SdlInputTest, FocusAwayAndBackBetweenReadsStillLosesTheAcquisition) {
    OpenKeyboard(FOREGROUND);
    ASSERT_EQ(ReadKeys(), INPUT_OK);
    FocusOtherWindow();
    ASSERT_TRUE(FocusWindow(window));
    EXPECT_EQ(ReadKeys(), INPUT_LOST);
    EXPECT_EQ(keyboard->Acquire(), INPUT_OK);
    EXPECT_EQ(ReadKeys(), INPUT_OK);
}

TEST_F(SdlInputTest, BackgroundKeyboardReadsWithoutFocus) {
    OpenKeyboard(BACKGROUND);
    FocusOtherWindow();
    ASSERT_TRUE(SendWithXdotool("keydown Right"));
    EXPECT_TRUE(WaitForOnly(SCAN_RIGHT));
    ASSERT_TRUE(SendWithXdotool("keyup Right"));
}

TEST_F(SdlInputTest, AcquireWaitsForTheForeground) {
    FocusOtherWindow();
    ASSERT_EQ(system->CreateDevice(INPUT_SYS_KEYBOARD, &keyboard), INPUT_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(window, FOREGROUND), INPUT_OK);
    ASSERT_EQ(keyboard->SetDataFormat(InputDataFormat::KEYBOARD), INPUT_OK);
    EXPECT_EQ(keyboard->Acquire(), INPUT_OTHER_APP_HAS_PRIO);
    EXPECT_EQ(ReadKeys(), INPUT_NOT_ACQUIRED);
    ASSERT_TRUE(FocusWindow(window));
    EXPECT_EQ(keyboard->Acquire(), INPUT_OK);
    EXPECT_EQ(keyboard->Acquire(), INPUT_NOEFFECT);
    EXPECT_EQ(ReadKeys(), INPUT_OK);
    EXPECT_EQ(keyboard->Unacquire(), INPUT_OK);
    EXPECT_EQ(keyboard->Unacquire(), INPUT_NOEFFECT);
    EXPECT_EQ(ReadKeys(), INPUT_NOT_ACQUIRED);
}

TEST_F(SdlInputTest, CallsOutOfTurnOrWithBadArgumentsFail) {
    ASSERT_EQ(system->CreateDevice(INPUT_SYS_KEYBOARD, &keyboard), INPUT_OK);
    EXPECT_EQ(keyboard->Acquire(), INPUT_INVALID_PARAM) << "before a data format";
    EXPECT_EQ(ReadKeys(), INPUT_NOT_ACQUIRED);
    for (std::uint32_t flags : {0U, COOP_EXCLUSIVE | COOP_NONEXCLUSIVE | COOP_FOREGROUND,
                                COOP_NONEXCLUSIVE | COOP_FOREGROUND | COOP_BACKGROUND,
                                COOP_NONEXCLUSIVE, FOREGROUND | 0x100U}) {
        EXPECT_EQ(keyboard->SetCooperativeLevel(window, flags), INPUT_INVALID_PARAM) << flags;
    }
    EXPECT_EQ(keyboard->SetCooperativeLevel(WindowHandle{}, FOREGROUND), INPUT_INVALID_PARAM);
    EXPECT_EQ(keyboard->SetCooperativeLevel(window, COOP_EXCLUSIVE | COOP_FOREGROUND),
              INPUT_UNSUPPORTED);
    EXPECT_EQ(keyboard->SetDataFormat(InputDataFormat::MOUSE2), INPUT_INVALID_PARAM);
    ASSERT_EQ(keyboard->SetCooperativeLevel(window, FOREGROUND), INPUT_OK);
    ASSERT_EQ(keyboard->SetDataFormat(InputDataFormat::KEYBOARD), INPUT_OK);
    ASSERT_EQ(keyboard->Acquire(), INPUT_OK);
    EXPECT_EQ(keyboard->GetDeviceState(MOUSE_STATE_BYTES, keys.data()), INPUT_INVALID_PARAM);
    EXPECT_EQ(keyboard->GetDeviceState(KEYBOARD_STATE_BYTES, nullptr), INPUT_INVALID_PARAM);
    EXPECT_EQ(keyboard->SetCooperativeLevel(window, BACKGROUND), INPUT_ACQUIRED);
    EXPECT_EQ(keyboard->SetDataFormat(InputDataFormat::KEYBOARD), INPUT_ACQUIRED);

    InputSystem* second = nullptr;
    EXPECT_EQ(InputCreate(WndGetModuleHandle(), 0x0700, &second), INPUT_BAD_VERSION);
    EXPECT_EQ(second, nullptr);
}

// A change as text for the comparisons: "203 down", "203 up".
std::string ChangeText(const InputDeviceData& change) {
    return std::to_string(change.offset) + ((change.data & 0x80) != 0 ? " down" : " up");
}

class SdlKeyChangesTest : public SdlInputTest {
  protected:
    // The system keyboard with a buffer of the given size, acquired in the foreground.
    void OpenBufferedKeyboard(std::uint32_t bufferSize) {
        ASSERT_EQ(system->CreateDevice(INPUT_SYS_KEYBOARD, &keyboard), INPUT_OK);
        ASSERT_EQ(keyboard->SetCooperativeLevel(window, FOREGROUND), INPUT_OK);
        ASSERT_EQ(keyboard->SetDataFormat(InputDataFormat::KEYBOARD), INPUT_OK);
        ASSERT_EQ(keyboard->SetBufferSize(bufferSize), INPUT_OK);
        ASSERT_EQ(keyboard->Acquire(), INPUT_OK);
    }

    // Takes at most `wanted` changes; `result` gets the call's result.
    std::vector<std::string> Take(std::uint32_t wanted, InputResult* result = nullptr) {
        std::vector<InputDeviceData> data(wanted + 1);
        std::uint32_t count = wanted;
        InputResult got = keyboard->GetDeviceData(data.data(), &count);
        if (result != nullptr) {
            *result = got;
        }
        std::vector<std::string> texts;
        for (std::uint32_t i = 0; i < count && i < wanted; ++i) {
            texts.push_back(ChangeText(data[i]));
        }
        return texts;
    }

    // Pumps and takes the changes until `total` have come; all that came.
    std::vector<std::string> TakeUntil(std::size_t total) {
        std::vector<std::string> all;
        PumpUntil([&] {
            for (const std::string& change : Take(16)) {
                all.push_back(change);
            }
            return all.size() >= total;
        });
        return all;
    }
};

TEST_F(SdlKeyChangesTest, ATapBetweenTwoReadsLeavesBothChangesInOrder) {
    OpenBufferedKeyboard(16);
    ASSERT_TRUE(WaitForOnly(0));
    // Both events reach SDL in one pump: the state never shows the key, the buffer does.
    ASSERT_TRUE(SendWithXdotool("key --delay 0 Left"));
    EXPECT_EQ(TakeUntil(2), (std::vector<std::string>{"203 down", "203 up"}));
    EXPECT_EQ(ReadKeys(), INPUT_OK);
    EXPECT_EQ(KeysDown(keys), 0);
}

TEST_F(SdlKeyChangesTest, AHeldKeyMakesOneChangeEachWay) {
    OpenBufferedKeyboard(16);
    ASSERT_TRUE(SendWithXdotool("keydown Right"));
    // Long enough for the X server's key repeat, which starts after 660 ms by default.
    PumpFor(900);
    ASSERT_TRUE(SendWithXdotool("keyup Right"));
    EXPECT_EQ(TakeUntil(2), (std::vector<std::string>{"205 down", "205 up"}));
    PumpFor(100);
    EXPECT_TRUE(Take(16).empty());
}

TEST_F(SdlKeyChangesTest, AFullBufferKeepsTheOldestAndSaysSo) {
    OpenBufferedKeyboard(3);
    ASSERT_TRUE(SendWithXdotool("key --delay 0 a"));
    ASSERT_TRUE(SendWithXdotool("key --delay 0 z"));
    ASSERT_TRUE(PumpUntil([&] { return ReadKeys() == INPUT_OK && KeysDown(keys) == 0; }));
    PumpFor(100);
    InputResult result = INPUT_FAILED;
    // Taken two and one at a time: what is not asked for stays for the next call.
    EXPECT_EQ(Take(2, &result), (std::vector<std::string>{"30 down", "30 up"}));
    EXPECT_EQ(result, INPUT_BUFFER_OVERFLOW);
    EXPECT_EQ(Take(1, &result), (std::vector<std::string>{"44 down"}));
    EXPECT_EQ(result, INPUT_OK);
    EXPECT_TRUE(Take(16, &result).empty());
    EXPECT_EQ(result, INPUT_OK);
}

TEST_F(SdlKeyChangesTest, ChangesNeedABufferAndAnAcquisition) {
    ASSERT_EQ(system->CreateDevice(INPUT_SYS_KEYBOARD, &keyboard), INPUT_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(window, FOREGROUND), INPUT_OK);
    ASSERT_EQ(keyboard->SetDataFormat(InputDataFormat::KEYBOARD), INPUT_OK);
    InputResult result = INPUT_OK;
    EXPECT_TRUE(Take(4, &result).empty());
    EXPECT_EQ(result, INPUT_NOT_BUFFERED);
    ASSERT_EQ(keyboard->SetBufferSize(8), INPUT_OK);
    Take(4, &result);
    EXPECT_EQ(result, INPUT_NOT_ACQUIRED);
    ASSERT_EQ(keyboard->Acquire(), INPUT_OK);
    EXPECT_EQ(keyboard->SetBufferSize(4), INPUT_ACQUIRED);
    InputDeviceData change{};
    EXPECT_EQ(keyboard->GetDeviceData(nullptr, nullptr), INPUT_INVALID_PARAM);
    EXPECT_EQ(keyboard->GetDeviceData(&change, nullptr), INPUT_INVALID_PARAM);

    // Nothing is kept while the window is in the background, nor from before Acquire.
    ASSERT_TRUE(SendWithXdotool("key --delay 0 a"));
    FocusOtherWindow();
    Take(4, &result);
    EXPECT_EQ(result, INPUT_LOST);
    ASSERT_TRUE(SendWithXdotool("key --delay 0 z"));
    ASSERT_TRUE(FocusWindow(window));
    ASSERT_EQ(keyboard->Acquire(), INPUT_OK);
    EXPECT_TRUE(Take(4, &result).empty());
    EXPECT_EQ(result, INPUT_OK);

    ASSERT_EQ(system->CreateDevice(INPUT_SYS_MOUSE, &mouse), INPUT_OK);
    EXPECT_EQ(mouse->SetBufferSize(8), INPUT_UNSUPPORTED);
}

TEST_F(SdlInputTest, MouseReportsMotionButtonsAndWheel) {
    ASSERT_EQ(system->CreateDevice(INPUT_SYS_MOUSE, &mouse), INPUT_OK);
    ASSERT_EQ(mouse->SetCooperativeLevel(window, FOREGROUND), INPUT_OK);
    ASSERT_EQ(mouse->SetDataFormat(InputDataFormat::MOUSE2), INPUT_OK);
    ASSERT_TRUE(SendWithXdotool("mousemove 100 100"));
    ASSERT_EQ(mouse->Acquire(), INPUT_OK);

    // Motion and wheel steps add up over the reads until they reach the expected totals.
    InputMouseState state{};
    InputMouseState total{};
    auto readUntil = [&](auto reached) {
        return PumpUntil([&] {
            if (mouse->GetDeviceState(MOUSE_STATE_BYTES, &state) != INPUT_OK) {
                return false;
            }
            total.x += state.x;
            total.y += state.y;
            total.z += state.z;
            return reached();
        });
    };
    ASSERT_TRUE(SendWithXdotool("mousemove_relative 10 5"));
    EXPECT_TRUE(readUntil([&] { return total.x == 10 && total.y == 5; }));
    ASSERT_TRUE(SendWithXdotool("click 4"));
    EXPECT_TRUE(readUntil([&] { return total.z == 120; }));
    ASSERT_TRUE(SendWithXdotool("click 5"));
    EXPECT_TRUE(readUntil([&] { return total.z == 0; }));

    // X's buttons 1, 2, 3 are left, middle, right; the state has left, right, middle.
    struct ButtonCase {
        int xButton;
        std::size_t index;
    };
    for (ButtonCase button : {ButtonCase{1, 0}, ButtonCase{3, 1}, ButtonCase{2, 2}}) {
        int xButton = button.xButton;
        SCOPED_TRACE(xButton);
        ASSERT_TRUE(SendWithXdotool("mousedown " + std::to_string(xButton)));
        EXPECT_TRUE(readUntil([&] { return state.buttons[button.index] == 0x80; }));
        int down = static_cast<int>(
            std::count(std::begin(state.buttons), std::end(state.buttons), std::uint8_t{0x80}));
        EXPECT_EQ(down, 1);
        ASSERT_TRUE(SendWithXdotool("mouseup " + std::to_string(xButton)));
    }
}

int CountOffered(const InputDeviceInstance* /*instance*/, void* count) {
    ++*static_cast<int*>(count);
    return INPUT_ENUM_CONTINUE;
}

int KeepFirst(const InputDeviceInstance* instance, void* guid) {
    *static_cast<InputGuid*>(guid) = instance->guidInstance;
    return INPUT_ENUM_STOP;
}

// SDL's virtual joystick stands in for a controller: three axes, five buttons and one hat.
TEST_F(SdlInputTest, AnAttachedControllerIsOfferedOpenedAndReadUntilUnplugged) {
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 5, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);

    InputGuid guid;
    ASSERT_EQ(system->EnumDevices(INPUT_CLASS_GAMECTRL, KeepFirst, &guid, INPUT_ENUM_ATTACHEDONLY),
              INPUT_OK);
    InputDevice* controller = nullptr;
    ASSERT_EQ(system->CreateDevice(guid, &controller), INPUT_OK);
    ASSERT_EQ(controller->SetCooperativeLevel(window, FOREGROUND), INPUT_OK);
    ASSERT_EQ(controller->SetDataFormat(InputDataFormat::JOYSTICK), INPUT_OK);
    ASSERT_EQ(controller->Acquire(), INPUT_OK);

    SDL_JoystickSetVirtualAxis(stick, 0, -32768);
    SDL_JoystickSetVirtualAxis(stick, 1, 32767);
    SDL_JoystickSetVirtualAxis(stick, 2, 0);
    SDL_JoystickSetVirtualButton(stick, 2, 1);
    SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_RIGHTDOWN);
    InputJoystickState state{};
    EXPECT_TRUE(PumpUntil([&] {
        return controller->GetDeviceState(JOYSTICK_STATE_BYTES, &state) == INPUT_OK &&
               state.buttons[2] == 0x80;
    }));
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.y, 65535);
    EXPECT_EQ(state.z, 32768);
    EXPECT_EQ(state.rx | state.ry | state.rz | state.sliders[0] | state.sliders[1], 0);
    EXPECT_EQ(state.povs[0], 13500U);
    EXPECT_EQ(state.povs[1] & state.povs[2] & state.povs[3], 0xFFFFFFFFU);
    EXPECT_EQ(std::count(std::begin(state.buttons), std::end(state.buttons), 0x80), 1);

    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    EXPECT_TRUE(PumpUntil(
        [&] { return controller->GetDeviceState(JOYSTICK_STATE_BYTES, &state) == INPUT_LOST; }));
    EXPECT_EQ(controller->Acquire(), INPUT_DEVICE_NOT_REGISTERED);
    controller->Release();
}

TEST_F(SdlInputTest, NoControllerIsOfferedWithoutJoysticks) {
    int offered = 0;
    EXPECT_EQ(
        system->EnumDevices(INPUT_CLASS_GAMECTRL, CountOffered, &offered, INPUT_ENUM_ATTACHEDONLY),
        INPUT_OK);
    EXPECT_EQ(offered, 0);

    InputDevice* controller = nullptr;
    InputGuid unknown{0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    EXPECT_EQ(system->CreateDevice(unknown, &controller), INPUT_DEVICE_NOT_REGISTERED);
    EXPECT_EQ(controller, nullptr);
}

// The frame wait's wake-up is pushed as an event from the network thread, and SDL hands each event
// to the devices' event watches on the thread that queues it. The devices' state belongs to the
// thread that pumps: under the thread sanitizer a watch that looked at it from the pushing thread
// is a reported race while this thread acquires and reads.
TEST_F(SdlInputTest, WakeupsPushedFromAnotherThreadLeaveTheKeyboardToThePumpingThread) {
    OpenKeyboard(FOREGROUND);
    std::thread waker([] {
        for (int wake = 0; wake < 200; ++wake) {
            WndWakeFrameWait();
        }
    });
    for (int round = 0; round < 200; ++round) {
        keyboard->Unacquire();
        EXPECT_EQ(keyboard->Acquire(), INPUT_OK) << "round " << round;
        EXPECT_EQ(ReadKeys(), INPUT_OK) << "round " << round;
    }
    waker.join();
    EXPECT_TRUE(WaitForOnly(0));
}

} // namespace
