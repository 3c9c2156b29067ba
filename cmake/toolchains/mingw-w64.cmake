# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model compilers, which
# std::thread and std::mutex need). The programs are linked statically, so server.exe and
# client.exe need no runtime DLL beside them; only the system's own DLLs are loaded.
#
# Tests run the .exe files under wine: CMAKE_CROSSCOMPILING_EMULATOR is put in front of every test
# command and of the GoogleTest case discovery. wine takes its prefix from WINEPREFIX (the test
# command points it at a temporary folder).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GAME_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GAME_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GAME_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${GAME_MINGW_TRIPLET}-windres)

# Libraries and headers come from the mingw sysroot only; build tools (python3, convert) from the
# host.
set(CMAKE_FIND_ROOT_PATH /usr/${GAME_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# mingw's C99 printf family, so that %zu, %lld and the like format (and are checked) as in C++20;
# msvcrt's own printf does not know them.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")

# GCC 12 at -O3 reports out-of-bounds copies inside libstdc++'s string and algorithm code that
# cannot happen (-Warray-bounds, -Wrestrict); -O2 does not, so a Release build uses -O2. These are
# cache entries because CMake appends its own -O3 to the _INIT values on this platform. The
# release programs carry no symbols.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for Release builds")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for Release builds")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# The C and C++ run times and winpthread go into each .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# wine's own debug channels would fill the test logs; the programs' output is what the tests read.
# A build without wine still makes the programs and the package; only its tests need wine.
find_program(GAME_WINE_PROGRAM NAMES wine wine64)
if(NOT GAME_WINE_PROGRAM)
    set(GAME_WINE_PROGRAM wine)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all ${GAME_WINE_PROGRAM})
