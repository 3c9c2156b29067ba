# The client's window and graphics device on SDL2. The input devices join this library through
# Input.cmake, which adds its own sources with target_sources(platform_client ...).
find_package(SDL2 REQUIRED)

add_library(platform_client STATIC
    ${CMAKE_CURRENT_LIST_DIR}/SdlWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SdlFrameWait.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SdlGraphics.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SdlTexture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SdlGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11ErrorExit.cpp)
# platform_net ends the process (ProcessExit.h) when the X display fails the window.
target_link_libraries(platform_client PUBLIC platform_headers PRIVATE SDL2::SDL2 platform_net
                      ${CMAKE_DL_LIBS})
game_set_warnings(platform_client)

include(${CMAKE_CURRENT_LIST_DIR}/Input.cmake OPTIONAL)
