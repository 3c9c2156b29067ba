# The Windows package: one ZIP that a player unzips and runs, made by every build of the windows
# preset as build/windows/twin-wells-windows.zip. It holds one folder, twin-wells-windows/, with
# server.exe, client.exe, Config.txt, image/ and README-windows.txt: the client runs from the
# folder that holds Config.txt and image/, so they sit beside it as in bin/.
#
# The install rules below are what CPack packs; `cpack` in the build folder makes the same ZIP.
set(GAME_PACKAGE_NAME twin-wells-windows)

install(TARGETS server RUNTIME DESTINATION .)
set(package_inputs $<TARGET_FILE:server>)
if(TARGET client)
    install(TARGETS client RUNTIME DESTINATION .)
    list(APPEND package_inputs $<TARGET_FILE:client>)
endif()

set(package_pictures
    ${PROJECT_SOURCE_DIR}/image/background.bmp
    ${PROJECT_SOURCE_DIR}/image/blocks.bmp
    ${PROJECT_SOURCE_DIR}/image/state.bmp)
install(FILES ${PROJECT_SOURCE_DIR}/Config.txt DESTINATION .)
install(FILES ${package_pictures} DESTINATION image)

# Notepad before Windows 10 shows a file with bare LF line ends as one line.
set(package_readme ${CMAKE_BINARY_DIR}/package/README-windows.txt)
configure_file(${PROJECT_SOURCE_DIR}/docs/README-windows.txt ${package_readme} @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${package_readme} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME TwinWells)
set(CPACK_PACKAGE_VENDOR "Twin Wells")
set(CPACK_PACKAGE_FILE_NAME ${GAME_PACKAGE_NAME})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)

set(package_zip ${CMAKE_BINARY_DIR}/${GAME_PACKAGE_NAME}.zip)
add_custom_command(OUTPUT ${package_zip}
    COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
    DEPENDS ${package_inputs} ${PROJECT_SOURCE_DIR}/Config.txt ${package_pictures}
            ${package_readme}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Packing ${GAME_PACKAGE_NAME}.zip"
    VERBATIM)
add_custom_target(windows_package ALL DEPENDS ${package_zip})
add_dependencies(windows_package server)
if(TARGET client)
    add_dependencies(windows_package client)
endif()
