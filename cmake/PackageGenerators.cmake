# Read by cpack once per generator (CPACK_PROJECT_CONFIG_FILE), with CPACK_GENERATOR naming it:
# what one package needs and the other must not have.
if(CPACK_GENERATOR STREQUAL "DEB")
    # Only the files of the Debian layout (cmake/DebianPackage.cmake), under /usr.
    set(CPACK_COMPONENTS_ALL debian)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
