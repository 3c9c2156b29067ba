// A game controller: one SDL joystick, its axes, hats and buttons in the joystick state.
#include "platform/sdl/SdlInputDevice.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Reported for a hat at rest and for one the joystick lacks. No direction can equal it, since the
// largest angle is 31500.
constexpr std::uint32_t POV_CENTRED = 0xFFFFFFFFU;

// A hat in hundredths of a degree clockwise from straight ahead.
std::uint32_t PovFromHat(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    // SDL_HAT_CENTERED ends here, as does any mix that is not a direction, such as up with down.
    default:
        return POV_CENTRED;
    }
}

// Owns the open joystick from construction to destruction.
class SdlController final : public SdlInputDevice {
  public:
    explicit SdlController(SDL_Joystick* opened)
        : SdlInputDevice(InputDataFormat::JOYSTICK), joystick(opened) {}

    ~SdlController() override { SDL_JoystickClose(joystick); }

    // A copy would close the same joystick a second time.
    SdlController(const SdlController&) = delete;
    SdlController& operator=(const SdlController&) = delete;

  protected:
    void ReadState(void* data) override {
        InputJoystickState state{};
        ReadAxes(&state);
        // Zero means straight ahead, so the zeroed state would show absent hats as pushed up.
        std::fill(std::begin(state.povs), std::end(state.povs), POV_CENTRED);
        // SDL returns a negative count on failure, which leaves the loop without a turn.
        int hats = std::min(SDL_JoystickNumHats(joystick), 4);
        for (int i = 0; i < hats; ++i) {
            state.povs[i] = PovFromHat(SDL_JoystickGetHat(joystick, i));
        }
        int buttons = std::min(SDL_JoystickNumButtons(joystick), 32);
        for (int i = 0; i < buttons; ++i) {
            // A held button sets the high bit, as in DirectInput.
            state.buttons[i] = SDL_JoystickGetButton(joystick, i) != 0 ? 0x80 : 0;
        }
        std::memcpy(data, &state, sizeof state);
    }

    bool IsAttached() const override { return SDL_JoystickGetAttached(joystick) == SDL_TRUE; }

  private:
    // SDL's first eight axes, moved from -32768..32767 to 0..65535.
    void ReadAxes(InputJoystickState* state) const {
        // Position decides the target: SDL axis 2 lands in z, axis 6 in the first slider.
        std::int32_t* axes[] = {&state->x,  &state->y,  &state->z,          &state->rx,
                                &state->ry, &state->rz, &state->sliders[0], &state->sliders[1]};
        int count = std::min(SDL_JoystickNumAxes(joystick), static_cast<int>(std::size(axes)));
        // The Sint16 is promoted to int before the addition, so 32767 gives 65535 without
        // overflow.
        for (int i = 0; i < count; ++i) {
            *axes[i] = SDL_JoystickGetAxis(joystick, i) + 32768;
        }
    }

    SDL_Joystick* joystick;
};

} // namespace

SdlInputDevice* NewSdlController(SDL_JoystickID instanceId) {
    // Device indices shift as joysticks come and go while an instance id stays, so the index is
    // looked up afresh on each call.
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) != instanceId) {
            continue;
        }
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        return joystick != nullptr ? new SdlController(joystick) : nullptr;
    }
    return nullptr;
}
