# The input devices on SDL2 (InputDevice.h), part of platform_client.
target_sources(platform_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SdlInput.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SdlInputDevice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SdlKeyboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SdlMouse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SdlController.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SdlScanCodes.cpp)
