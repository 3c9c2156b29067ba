#pragma once
// The SDL backend's input devices (internal to platform/sdl). SdlInputDevice holds what every
// device shares: the cooperative level, the data format and the acquisition, which a foreground
// device loses when its window loses the keyboard focus, and the buffer of changes that the
// keyboard fills from its events. The keyboard, mouse and controller classes only read their state
// and, for the keyboard, buffer the changes.

#include "platform/InputDevice.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

class SdlInputDevice : public InputDevice {
  public:
    InputResult SetCooperativeLevel(WindowHandle window, std::uint32_t flags) final;
    InputResult SetDataFormat(InputDataFormat format) final;
    InputResult Acquire() final;
    InputResult Unacquire() final;
    InputResult GetDeviceState(std::uint32_t size, void* data) final;
    InputResult SetBufferSize(std::uint32_t size) final;
    InputResult GetDeviceData(InputDeviceData* data, std::uint32_t* count) final;
    void Release() final;

  protected:
    // format: the one data format the device takes.
    explicit SdlInputDevice(InputDataFormat format);
    ~SdlInputDevice() override;

    SdlInputDevice(const SdlInputDevice&) = delete;
    SdlInputDevice& operator=(const SdlInputDevice&) = delete;

    // Fills data, which has the size of the format's state; called only while acquired.
    virtual void ReadState(void* data) = 0;
    // Called when the device becomes acquired, to forget what happened before.
    virtual void OnAcquired() {}
    // Every SDL event, as it enters the queue, while the device is acquired.
    virtual void OnEvent(const SDL_Event& /*event*/) {}
    // False once the physical device has gone (an unplugged controller).
    virtual bool IsAttached() const { return true; }
    // Whether the device keeps changes in a buffer (SetBufferSize); only the keyboard does.
    virtual bool KeepsChanges() const { return false; }
    // Adds one change to the buffer, from OnEvent; dropped, and the overflow noted, when full.
    void KeepChange(const InputDeviceData& change);

  private:
    static int WatchEvents(void* device, SDL_Event* event);
    bool InForeground() const;
    void LoseAcquisition();
    void CheckAcquisition();

    InputDataFormat dataFormat;
    bool formatSet = false;
    bool foreground = false;
    std::uint32_t windowId = 0;
    bool acquired = false;
    bool lostUnreported = false;
    // The changes not yet taken, oldest first; at most bufferSize of them.
    std::vector<InputDeviceData> changes;
    std::uint32_t bufferSize = 0;
    bool overflowed = false;
};

// The three kinds of device. Null when the device cannot be opened.
SdlInputDevice* NewSdlKeyboard();
SdlInputDevice* NewSdlMouse();
SdlInputDevice* NewSdlController(SDL_JoystickID instanceId);
