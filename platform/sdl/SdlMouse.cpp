// The system mouse: the motion since the previous read, the wheel steps gathered from the events,
// and the buttons.
#include "platform/sdl/SdlInputDevice.h"

#include <cstring>
#include <iterator>

namespace {

// One notch of the wheel.
constexpr std::int32_t WHEEL_STEP = 120;

// SDL's buttons in the order of the mouse state: left, right, middle, the two side buttons.
constexpr Uint32 BUTTON_MASKS[] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK,
                                   SDL_BUTTON_X1MASK, SDL_BUTTON_X2MASK};

class SdlMouse final : public SdlInputDevice {
  public:
    SdlMouse() : SdlInputDevice(InputDataFormat::MOUSE2) {}

  protected:
    void ReadState(void* data) override {
        InputMouseState state{};
        int dx = 0;
        int dy = 0;
        Uint32 buttons = SDL_GetRelativeMouseState(&dx, &dy);
        state.x = dx;
        state.y = dy;
        state.z = wheelNotches * WHEEL_STEP;
        wheelNotches = 0;
        for (std::size_t i = 0; i < std::size(BUTTON_MASKS); ++i) {
            state.buttons[i] = (buttons & BUTTON_MASKS[i]) != 0 ? 0x80 : 0;
        }
        std::memcpy(data, &state, sizeof state);
    }

    void OnAcquired() override {
        // Motion and wheel turns from before the acquisition are not reported.
        SDL_GetRelativeMouseState(nullptr, nullptr);
        wheelNotches = 0;
    }

    void OnEvent(const SDL_Event& event) override {
        if (event.type != SDL_MOUSEWHEEL) {
            return;
        }
        // Positive away from the user, whatever the system's scrolling direction.
        bool flipped = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED;
        wheelNotches += flipped ? -event.wheel.y : event.wheel.y;
    }

  private:
    std::int32_t wheelNotches = 0;
};

} // namespace

SdlInputDevice* NewSdlMouse() {
    return new SdlMouse;
}
