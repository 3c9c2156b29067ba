# The one place where the platform backend is chosen. Everything outside platform/ is portable and
# links against the targets that platform/ builds for the backend named here.
#   sdl   - SDL2 for window, graphics and input; BSD sockets and a POSIX console
#   win32 - Win32, Direct3D 9, DirectInput 8, Winsock 2 and the Windows console
if(WIN32)
    set(GAME_PLATFORM_DEFAULT win32)
else()
    set(GAME_PLATFORM_DEFAULT sdl)
endif()
set(GAME_PLATFORM ${GAME_PLATFORM_DEFAULT} CACHE STRING "Platform backend: sdl or win32")
set_property(CACHE GAME_PLATFORM PROPERTY STRINGS sdl win32)
if(NOT GAME_PLATFORM MATCHES "^(sdl|win32)$")
    message(FATAL_ERROR "GAME_PLATFORM must be sdl or win32, not '${GAME_PLATFORM}'")
endif()
message(STATUS "Platform backend: ${GAME_PLATFORM}")
