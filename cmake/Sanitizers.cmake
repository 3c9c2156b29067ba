# Applies GAME_SANITIZER to every target of the build. Frame pointers keep the reports readable.
if(GAME_SANITIZER)
    if(MSVC)
        message(FATAL_ERROR "GAME_SANITIZER is for gcc and clang builds")
    endif()
    add_compile_options(-fsanitize=${GAME_SANITIZER} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${GAME_SANITIZER})
    message(STATUS "Sanitizers: ${GAME_SANITIZER}")
endif()
