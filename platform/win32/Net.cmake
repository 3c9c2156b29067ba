# Sockets on Winsock 2 and the Windows console, for both programs.
add_library(platform_net STATIC
    ${CMAKE_CURRENT_LIST_DIR}/WinsockSocket.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Console.cpp)
target_link_libraries(platform_net PUBLIC platform_headers PRIVATE ws2_32)
game_set_warnings(platform_net)
