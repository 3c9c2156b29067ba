// The system keyboard: SDL's keyboard state, as of the last event pump, in scan codes, and the
// changes of its keys from SDL's key events, each as it enters the queue. A press that goes down
// and up between two reads leaves the state as it was, but both of its changes in the buffer.
#include "platform/sdl/SdlInputDevice.h"
#include "platform/sdl/SdlScanCodes.h"

namespace {

class SdlKeyboard final : public SdlInputDevice {
  public:
    SdlKeyboard() : SdlInputDevice(InputDataFormat::KEYBOARD) {}

  protected:
    void ReadState(void* data) override {
        int sdlKeyCount = 0;
        const Uint8* sdlKeys = SDL_GetKeyboardState(&sdlKeyCount);
        TranslateSdlKeys(sdlKeys, sdlKeyCount, static_cast<std::uint8_t*>(data));
    }

    bool KeepsChanges() const override { return true; }

    // A held key's repeated key-down events are no changes.
    void OnEvent(const SDL_Event& event) override {
        if ((event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) || event.key.repeat != 0) {
            return;
        }
        std::uint8_t scan = 0;
        if (!SdlKeyScanCode(event.key.keysym.scancode, &scan)) {
            return;
        }
        KeepChange(InputDeviceData{scan, event.type == SDL_KEYDOWN ? 0x80U : 0x00U});
    }
};

} // namespace

SdlInputDevice* NewSdlKeyboard() {
    return new SdlKeyboard;
}
