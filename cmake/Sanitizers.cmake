# Applies GAME_SANITIZER to every target of the build. Frame pointers keep the reports readable.
if(GAME_SANITIZER)
    if(MSVC)
        message(FATAL_ERROR "GAME_SANITIZER is for gcc and clang builds")
    endif()
    add_compile_options(-fsanitize=${GAME_SANITIZER} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${GAME_SANITIZER})
    message(STATUS "Sanitizers: ${GAME_SANITIZER}")
endif()

# LeakSanitizer's suppressions (tests/e2e/lsan.supp, the tests' __lsan_default_suppressions) name
# functions, and clang's runtime learns function names only from llvm-symbolizer: without one every
# such suppression matches nothing and the kept allocations fail the tests as leaks. So a clang
# build with AddressSanitizer refuses to configure without a symbolizer, and the tests are told its
# path instead of finding it on PATH or not. The symbolizer beside the compiler comes first: it
# belongs to the same LLVM. gcc's runtime symbolizes by itself.
if(GAME_SANITIZER MATCHES "address" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    get_filename_component(compiler_path ${CMAKE_CXX_COMPILER} REALPATH)
    get_filename_component(compiler_dir ${compiler_path} DIRECTORY)
    string(REGEX MATCH "^[0-9]+" compiler_major ${CMAKE_CXX_COMPILER_VERSION})
    find_program(GAME_SYMBOLIZER NAMES llvm-symbolizer llvm-symbolizer-${compiler_major}
                 HINTS ${compiler_dir}
                 DOC "llvm-symbolizer for the sanitizer reports of the tests")
    if(NOT GAME_SYMBOLIZER OR NOT EXISTS ${GAME_SYMBOLIZER})
        message(FATAL_ERROR
            "No llvm-symbolizer found (looked in ${compiler_dir} and on PATH). Sanitizer runs need "
            "it to name the functions in their reports, which the leak suppressions match. On "
            "Debian or Ubuntu: apt-get install llvm (scripts/deps.sh lists it), or pass "
            "-DGAME_SYMBOLIZER=/path/to/llvm-symbolizer.")
    endif()
    message(STATUS "Symbolizer: ${GAME_SYMBOLIZER}")
    # ctest reads this file with the build's test list, before it starts any test, so every test
    # and each program a test starts inherits the variables.
    set(symbolizer_env ${CMAKE_BINARY_DIR}/SanitizerEnvironment.cmake)
    file(WRITE ${symbolizer_env}
        "set(ENV{ASAN_SYMBOLIZER_PATH} [[${GAME_SYMBOLIZER}]])\n"
        "set(ENV{UBSAN_SYMBOLIZER_PATH} [[${GAME_SYMBOLIZER}]])\n")
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${symbolizer_env})
endif()
