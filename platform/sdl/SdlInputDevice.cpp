// Cooperative level, data format and acquisition of the SDL input devices.
#include "platform/sdl/SdlInputDevice.h"

#include <algorithm>

namespace {

std::uint32_t StateSize(InputDataFormat format) {
    switch (format) {
    case InputDataFormat::KEYBOARD:
        return KEYBOARD_STATE_BYTES;
    case InputDataFormat::MOUSE2:
        return MOUSE_STATE_BYTES;
    case InputDataFormat::JOYSTICK:
        return JOYSTICK_STATE_BYTES;
    }
    return 0;
}

// Exactly one of each pair, and no unknown bit.
bool ValidLevel(std::uint32_t flags) {
    constexpr std::uint32_t KNOWN_FLAGS =
        COOP_EXCLUSIVE | COOP_NONEXCLUSIVE | COOP_FOREGROUND | COOP_BACKGROUND | COOP_NOWINKEY;
    bool oneAccess = ((flags & COOP_EXCLUSIVE) != 0) != ((flags & COOP_NONEXCLUSIVE) != 0);
    bool oneScope = ((flags & COOP_FOREGROUND) != 0) != ((flags & COOP_BACKGROUND) != 0);
    return (flags & ~KNOWN_FLAGS) == 0 && oneAccess && oneScope;
}

} // namespace

SdlInputDevice::SdlInputDevice(InputDataFormat format) : dataFormat(format) {
    SDL_AddEventWatch(WatchEvents, this);
}

SdlInputDevice::~SdlInputDevice() {
    SDL_DelEventWatch(WatchEvents, this);
}

// Runs on the thread that queues each event: the one that pumps them, except for the frame wait's
// wake-up (an SDL_USEREVENT), which the network thread pushes. That one says nothing of input and
// is let pass before the device's state, which belongs to the pumping thread, is looked at. Focus
// can leave and come back between two reads; watching the event drops the acquisition even then.
int SdlInputDevice::WatchEvents(void* device, SDL_Event* event) {
    if (event->type == SDL_USEREVENT) {
        return 0;
    }
    auto* self = static_cast<SdlInputDevice*>(device);
    if (!self->acquired) {
        return 0;
    }
    if (self->foreground && event->type == SDL_WINDOWEVENT &&
        event->window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
        event->window.windowID == self->windowId) {
        self->LoseAcquisition();
        return 0;
    }
    self->OnEvent(*event);
    return 0;
}

bool SdlInputDevice::InForeground() const {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    return window != nullptr && SDL_GetKeyboardFocus() == window;
}

void SdlInputDevice::LoseAcquisition() {
    acquired = false;
    lostUnreported = true;
}

// Catches what the event watch cannot see: the window gone, or the device unplugged.
void SdlInputDevice::CheckAcquisition() {
    if (acquired && ((foreground && !InForeground()) || !IsAttached())) {
        LoseAcquisition();
    }
}

InputResult SdlInputDevice::SetCooperativeLevel(WindowHandle window, std::uint32_t flags) {
    if (acquired) {
        return INPUT_ACQUIRED;
    }
    if (!ValidLevel(flags)) {
        return INPUT_INVALID_PARAM;
    }
    // SDL cannot keep other programs from the keyboard or the mouse.
    if ((flags & COOP_EXCLUSIVE) != 0) {
        return INPUT_UNSUPPORTED;
    }
    auto id = static_cast<std::uint32_t>(window.value);
    bool wantsForeground = (flags & COOP_FOREGROUND) != 0;
    if (wantsForeground && (window.value != id || SDL_GetWindowFromID(id) == nullptr)) {
        return INPUT_INVALID_PARAM;
    }
    foreground = wantsForeground;
    windowId = id;
    return INPUT_OK;
}

InputResult SdlInputDevice::SetDataFormat(InputDataFormat format) {
    if (acquired) {
        return INPUT_ACQUIRED;
    }
    if (format != dataFormat) {
        return INPUT_INVALID_PARAM;
    }
    formatSet = true;
    return INPUT_OK;
}

InputResult SdlInputDevice::Acquire() {
    if (!formatSet) {
        return INPUT_INVALID_PARAM;
    }
    CheckAcquisition();
    if (acquired) {
        return INPUT_NOEFFECT;
    }
    if (!IsAttached()) {
        return INPUT_DEVICE_NOT_REGISTERED;
    }
    if (foreground && !InForeground()) {
        return INPUT_OTHER_APP_HAS_PRIO;
    }
    acquired = true;
    lostUnreported = false;
    changes.clear();
    overflowed = false;
    OnAcquired();
    return INPUT_OK;
}

InputResult SdlInputDevice::Unacquire() {
    lostUnreported = false;
    if (!acquired) {
        return INPUT_NOEFFECT;
    }
    acquired = false;
    return INPUT_OK;
}

InputResult SdlInputDevice::GetDeviceState(std::uint32_t size, void* data) {
    // Without a data format the device has never been acquired: not acquired, below.
    if (data == nullptr || (formatSet && size != StateSize(dataFormat))) {
        return INPUT_INVALID_PARAM;
    }
    CheckAcquisition();
    if (!acquired) {
        InputResult result = lostUnreported ? INPUT_LOST : INPUT_NOT_ACQUIRED;
        lostUnreported = false;
        return result;
    }
    ReadState(data);
    return INPUT_OK;
}

InputResult SdlInputDevice::SetBufferSize(std::uint32_t size) {
    if (!KeepsChanges()) {
        return INPUT_UNSUPPORTED;
    }
    if (acquired) {
        return INPUT_ACQUIRED;
    }
    bufferSize = size;
    changes.clear();
    // Reserved once here, so that no event allocates.
    changes.reserve(size);
    return INPUT_OK;
}

void SdlInputDevice::KeepChange(const InputDeviceData& change) {
    if (changes.size() >= bufferSize) {
        overflowed = true;
        return;
    }
    changes.push_back(change);
}

InputResult SdlInputDevice::GetDeviceData(InputDeviceData* data, std::uint32_t* count) {
    if (data == nullptr || count == nullptr) {
        return INPUT_INVALID_PARAM;
    }
    std::uint32_t wanted = *count;
    *count = 0;
    if (bufferSize == 0) {
        return INPUT_NOT_BUFFERED;
    }
    CheckAcquisition();
    if (!acquired) {
        InputResult result = lostUnreported ? INPUT_LOST : INPUT_NOT_ACQUIRED;
        lostUnreported = false;
        return result;
    }
    auto taken = static_cast<std::uint32_t>(std::min<std::size_t>(wanted, changes.size()));
    std::copy_n(changes.begin(), taken, data);
    changes.erase(changes.begin(), changes.begin() + taken);
    *count = taken;
    InputResult result = overflowed ? INPUT_BUFFER_OVERFLOW : INPUT_OK;
    overflowed = false;
    return result;
}

void SdlInputDevice::Release() {
    delete this;
}
