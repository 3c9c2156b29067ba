# Sockets on Winsock 2, the Windows console and the process's end, for both programs. The console
# program asks for the 1 ms timer resolution (winmm) for its whole life.
add_library(platform_net STATIC
    ${CMAKE_CURRENT_LIST_DIR}/WinsockSocket.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Console.cpp
    ${PROJECT_SOURCE_DIR}/platform/common/StdioConsole.cpp
    ${PROJECT_SOURCE_DIR}/platform/common/SelectReadable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32ProcessExit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32TimerResolution.cpp)
target_link_libraries(platform_net PUBLIC platform_headers PRIVATE ws2_32 winmm)
game_set_warnings(platform_net)
