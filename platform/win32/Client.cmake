# The client's window and graphics device on the Win32 window functions and Direct3D 9. The input
# devices join this library through Input.cmake. The entry point is an object library of its own,
# linked into the client program only.
add_library(platform_client STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Win32Window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32FrameWait.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32CommandLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/D3D9Graphics.cpp
    ${CMAKE_CURRENT_LIST_DIR}/D3D9Texture.cpp)
target_link_libraries(platform_client PUBLIC platform_headers d3d9 user32 gdi32)
game_set_warnings(platform_client)

add_library(platform_client_entry OBJECT ${CMAKE_CURRENT_LIST_DIR}/WinMainEntry.cpp)
target_link_libraries(platform_client_entry PRIVATE platform_headers)
game_set_warnings(platform_client_entry)

# The client is a GUI program (WinMain, no console). Its target is made later, in client/core, so
# the property is set once the whole project has been read.
function(game_make_client_gui_program)
    if(TARGET client)
        set_target_properties(client PROPERTIES WIN32_EXECUTABLE ON)
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL game_make_client_gui_program)
