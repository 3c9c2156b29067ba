# The package a player unpacks and runs, made by every build that includes this file:
#   windows preset: build/windows/twin-wells-windows.zip, one folder twin-wells-windows/ with
#                   server.exe, client.exe, bot.exe, Config.txt, image/, LICENSE and
#                   README-windows.txt (both CR LF);
#   native build:   build/native/twin-wells-linux-x86_64.tar.gz, one folder
#                   twin-wells-linux-x86_64/ with server, client, bot, imagecheck, Config.txt,
#                   image/, LICENSE and README-linux.txt;
#                   with dpkg, also build/native/twin-wells_VERSION_ARCH.deb (cmake/DebianPackage.cmake).
# The client runs from the folder that holds Config.txt and image/, so they sit beside it as in
# bin/. The install rules below are what CPack packs: `cmake --install <build> --prefix DIR` puts
# the same files into DIR, and `cpack` in the build folder makes the same archive.

# The programs a player gets, in both packages; a new program joins them here. imagecheck is only
# in the Linux package, whose read-me tells how to use it.
set(package_programs server client bot)
if(GAME_PLATFORM STREQUAL "win32")
    set(GAME_PACKAGE_NAME twin-wells-windows)
    set(package_generator ZIP)
    set(package_extension zip)
    set(package_readme_name README-windows.txt)
    # Notepad before Windows 10 shows a file with bare LF line ends as one line.
    set(package_newlines CRLF)
else()
    list(APPEND package_programs imagecheck)
    set(GAME_PACKAGE_NAME twin-wells-linux-${CMAKE_SYSTEM_PROCESSOR})
    set(package_generator TGZ)
    set(package_extension tar.gz)
    set(package_readme_name README-linux.txt)
    set(package_newlines UNIX)
endif()

set(package_inputs "")
foreach(program ${package_programs})
    if(NOT TARGET ${program})
        continue()
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION .)
    list(APPEND package_inputs ${program})
    if(NOT GAME_PLATFORM STREQUAL "win32")
        # The C++ runtime and libgcc go into the programs, so that they need no libstdc++ as new
        # as the compiler's: a stock Debian 12 or Ubuntu 22.04 runs them with its own C library
        # and, for the client, its SDL2. --gc-sections leaves out the parts of the runtime that
        # the programs never call; among them is std::random_device, whose arc4random would ask
        # for glibc 2.36, one release more than Ubuntu 22.04 has. tests/package checks the symbol
        # versions. (The Windows programs are linked statically by the toolchain file.)
        target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc
                            LINKER:--gc-sections)
    endif()
endforeach()

# The glyph sheet's font licence goes with the pictures.
set(package_pictures
    ${PROJECT_SOURCE_DIR}/image/background.bmp
    ${PROJECT_SOURCE_DIR}/image/blocks.bmp
    ${PROJECT_SOURCE_DIR}/image/state.bmp
    ${PROJECT_SOURCE_DIR}/image/font.bmp
    ${PROJECT_SOURCE_DIR}/image/font-license.txt)
install(FILES ${PROJECT_SOURCE_DIR}/Config.txt DESTINATION .)
install(FILES ${package_pictures} DESTINATION image)

set(package_readme ${CMAKE_BINARY_DIR}/package/${package_readme_name})
configure_file(${PROJECT_SOURCE_DIR}/docs/${package_readme_name} ${package_readme} @ONLY
               NEWLINE_STYLE ${package_newlines})
install(FILES ${package_readme} DESTINATION .)
# The licence goes with the programs, with the read-me's line ends.
set(package_licence ${CMAKE_BINARY_DIR}/package/LICENSE)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${package_licence} @ONLY
               NEWLINE_STYLE ${package_newlines})
install(FILES ${package_licence} DESTINATION .)

if(NOT GAME_PLATFORM STREQUAL "win32")
    include(DebianPackage)
endif()

set(CPACK_GENERATOR ${package_generator})
set(CPACK_PACKAGE_NAME TwinWells)
set(CPACK_PACKAGE_VENDOR "Twin Wells")
set(CPACK_PACKAGE_FILE_NAME ${GAME_PACKAGE_NAME})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)

set(GAME_PACKAGE_FILE ${CMAKE_BINARY_DIR}/${GAME_PACKAGE_NAME}.${package_extension})
list(TRANSFORM package_inputs REPLACE "(.+)" "$<TARGET_FILE:\\1>" OUTPUT_VARIABLE package_files)
add_custom_command(OUTPUT ${GAME_PACKAGE_FILE}
    COMMAND ${CMAKE_CPACK_COMMAND} -G ${package_generator} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
    DEPENDS ${package_files} ${PROJECT_SOURCE_DIR}/Config.txt ${package_pictures} ${package_readme}
            ${package_licence}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Packing ${GAME_PACKAGE_NAME}.${package_extension}"
    VERBATIM)
add_custom_target(game_package ALL DEPENDS ${GAME_PACKAGE_FILE})
add_dependencies(game_package ${package_inputs})

if(GAME_DEBIAN_PACKAGE_FILE)
    add_custom_command(OUTPUT ${GAME_DEBIAN_PACKAGE_FILE}
        COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
        DEPENDS ${package_files} ${PROJECT_SOURCE_DIR}/Config.txt ${package_pictures}
                ${debian_package_inputs} ${PROJECT_SOURCE_DIR}/cmake/PackageGenerators.cmake
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
        COMMENT "Packing ${CPACK_DEBIAN_FILE_NAME}"
        VERBATIM)
    add_custom_target(game_debian_package ALL DEPENDS ${GAME_DEBIAN_PACKAGE_FILE})
    add_dependencies(game_debian_package ${package_inputs})
endif()
