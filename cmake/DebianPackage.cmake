# The Debian package, made by the native build beside the tarball on a machine with dpkg:
# build/native/twin-wells_VERSION_ARCH.deb, installed with `sudo apt install ./twin-wells_...deb`,
# which brings SDL 2 with it. Included by Package.cmake before it includes CPack.
#
# It holds the same programs, pictures and read-me as the tarball, where a Debian system keeps them:
#   /usr/games/twin-wells-server, -client, -bot, -imagecheck   the programs, renamed, as the bare
#                                 names would clash with other packages' commands on the PATH;
#   /usr/games/twin-wells         what the desktop entry starts: the client in the player's own
#                                 folder (packaging/linux/twin-wells tells why and how);
#   /usr/share/games/twin-wells/  Config.txt and image/, the copies that the first start takes;
#   /usr/share/doc/twin-wells/    the read-me (docs/README-debian.txt), copyright and changelog;
#   /usr/share/man/man6/          one manual page for all five commands;
#   /usr/share/applications/twin-wells.desktop and the icon in /usr/share/icons/hicolor.
# Its files are the install component "debian", left out of a plain `cmake --install`, which
# keeps giving the tarball's folder; CPack's DEB generator packs that component alone
# (cmake/PackageGenerators.cmake), and dpkg-shlibdeps turns the programs' libraries into the
# package's dependencies.

find_program(GAME_DPKG dpkg)
find_program(GAME_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(GAME_GZIP gzip)
if(NOT GAME_DPKG OR NOT GAME_DPKG_SHLIBDEPS OR NOT GAME_GZIP)
    message(STATUS "No Debian package: dpkg, dpkg-shlibdeps or gzip is missing")
    return()
endif()
execute_process(COMMAND ${GAME_DPKG} --print-architecture
                OUTPUT_VARIABLE debian_architecture OUTPUT_STRIP_TRAILING_WHITESPACE)

set(debian_source ${PROJECT_SOURCE_DIR}/packaging/linux)
set(debian_staging ${CMAKE_BINARY_DIR}/package/debian)
set(debian_install_options COMPONENT debian EXCLUDE_FROM_ALL)

# The programs, stripped as Debian ships programs: the build keeps its debugging symbols for the
# tests and the tarball.
foreach(program ${package_inputs})
    install(PROGRAMS $<TARGET_FILE:${program}> DESTINATION games RENAME twin-wells-${program}
            ${debian_install_options})
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                  --remove-section=.note
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/twin-wells-${program}\"
                  RESULT_VARIABLE stripped)
            if(NOT stripped EQUAL 0)
                message(FATAL_ERROR \"strip failed on twin-wells-${program}\")
            endif()"
            ${debian_install_options})
endforeach()
install(PROGRAMS ${debian_source}/twin-wells DESTINATION games ${debian_install_options})

install(FILES ${PROJECT_SOURCE_DIR}/Config.txt DESTINATION share/games/twin-wells
        ${debian_install_options})
install(FILES ${package_pictures} DESTINATION share/games/twin-wells/image
        ${debian_install_options})

install(FILES ${debian_source}/twin-wells.desktop DESTINATION share/applications
        ${debian_install_options})
foreach(size 48 128)
    install(FILES ${debian_source}/twin-wells-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME twin-wells.png
            ${debian_install_options})
endforeach()

# Debian keeps documentation compressed with gzip -n (no name, no time), so that the same text
# gives the same bytes.
configure_file(${PROJECT_SOURCE_DIR}/docs/README-debian.txt ${debian_staging}/README @ONLY)
configure_file(${debian_source}/changelog.in ${debian_staging}/changelog @ONLY)
add_custom_command(OUTPUT ${debian_staging}/changelog.gz
    COMMAND ${GAME_GZIP} -9nkf ${debian_staging}/changelog
    DEPENDS ${debian_staging}/changelog
    VERBATIM)
install(FILES ${debian_staging}/README ${debian_staging}/changelog.gz ${debian_source}/copyright
        DESTINATION share/doc/twin-wells ${debian_install_options})

# One manual page tells of all five commands; each program's own name links to it.
configure_file(${debian_source}/twin-wells.6 ${debian_staging}/man/twin-wells.6 @ONLY)
add_custom_command(OUTPUT ${debian_staging}/man/twin-wells.6.gz
    COMMAND ${GAME_GZIP} -9nkf ${debian_staging}/man/twin-wells.6
    DEPENDS ${debian_staging}/man/twin-wells.6
    VERBATIM)
set(debian_manual_pages ${debian_staging}/man/twin-wells.6.gz)
foreach(program ${package_inputs})
    set(link ${debian_staging}/man/twin-wells-${program}.6.gz)
    file(CREATE_LINK twin-wells.6.gz ${link} SYMBOLIC)
    list(APPEND debian_manual_pages ${link})
endforeach()
install(FILES ${debian_manual_pages} DESTINATION share/man/man6 ${debian_install_options})

set(CPACK_DEBIAN_PACKAGE_NAME twin-wells)
set(CPACK_DEBIAN_FILE_NAME twin-wells_${PROJECT_VERSION}_${debian_architecture}.deb)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Twin Wells developers <developers@twin-wells.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "falling-block puzzle game for two players on a local network
Each player runs the client, a window with the player's own well on the left
and the opponent's well on the right; one machine also runs the server, which
hosts the match and relays each player's well to the other. Full rows vanish,
and the first player whose stack reaches the top loses.
The bot plays a match as the second player, for one person alone, and
imagecheck tells whether the client reads pictures of the player's own.")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageGenerators.cmake)

set(GAME_DEBIAN_PACKAGE_FILE ${CMAKE_BINARY_DIR}/${CPACK_DEBIAN_FILE_NAME})
set(debian_package_inputs ${debian_source}/twin-wells ${debian_source}/twin-wells.desktop
    ${debian_source}/twin-wells-48.png ${debian_source}/twin-wells-128.png
    ${debian_source}/copyright ${debian_staging}/README ${debian_staging}/changelog.gz
    ${debian_staging}/man/twin-wells.6.gz)
