add_library(platform_net STATIC
    ${CMAKE_CURRENT_LIST_DIR}/BsdSocket.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixConsole.cpp
    ${PROJECT_SOURCE_DIR}/platform/common/StdioConsole.cpp
    ${PROJECT_SOURCE_DIR}/platform/common/SelectReadable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixProcessExit.cpp)
target_link_libraries(platform_net PUBLIC platform_headers)
game_set_warnings(platform_net)
