# Sockets on Winsock 2, the Windows console and the process's end, for both programs.
add_library(platform_net STATIC
    ${CMAKE_CURRENT_LIST_DIR}/WinsockSocket.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WinsockDatagram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LoopbackWakeup.cpp
    ${PROJECT_SOURCE_DIR}/platform/common/WakeupWait.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Console.cpp
    ${PROJECT_SOURCE_DIR}/platform/common/StdioConsole.cpp
    ${PROJECT_SOURCE_DIR}/platform/common/SelectReadable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32ProcessExit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32ProcessRestart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32TimerResolution.cpp)
target_link_libraries(platform_net PUBLIC platform_headers PRIVATE ws2_32 winmm)
game_set_warnings(platform_net)

# Linked into each console program (server, bot): it holds the 1 ms timer resolution (winmm) for the
# program's whole life.
add_library(platform_console_program OBJECT ${CMAKE_CURRENT_LIST_DIR}/Win32ConsoleProgram.cpp)
target_link_libraries(platform_console_program PUBLIC platform_net)
game_set_warnings(platform_console_program)
