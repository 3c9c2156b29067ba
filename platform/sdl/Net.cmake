add_library(platform_net STATIC
    ${CMAKE_CURRENT_LIST_DIR}/BsdSocket.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BsdDatagram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PipeWakeup.cpp
    ${PROJECT_SOURCE_DIR}/platform/common/WakeupWait.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixConsole.cpp
    ${PROJECT_SOURCE_DIR}/platform/common/StdioConsole.cpp
    ${PROJECT_SOURCE_DIR}/platform/common/SelectReadable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixProcessExit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixProcessRestart.cpp)
target_link_libraries(platform_net PUBLIC platform_headers)
game_set_warnings(platform_net)

# What each console program (server, bot) links besides: nothing on POSIX, where a sleep already
# lasts what it asks for.
add_library(platform_console_program INTERFACE)
target_link_libraries(platform_console_program INTERFACE platform_net)
