# The input devices on DirectInput 8 (InputDevice.h), part of platform_client. dinput8 holds the
# predefined data formats, dxguid the interface id.
target_sources(platform_client PRIVATE ${CMAKE_CURRENT_LIST_DIR}/DirectInput8.cpp)
target_link_libraries(platform_client PUBLIC dinput8 dxguid)
