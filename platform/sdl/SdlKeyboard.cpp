// The system keyboard: SDL's keyboard state, as of the last event pump, in scan codes.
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
};

} // namespace

SdlInputDevice* NewSdlKeyboard() {
    return new SdlKeyboard;
}
