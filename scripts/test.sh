#!/usr/bin/env bash
# Builds and runs every test: the native build (g++), the AddressSanitizer + UndefinedBehavior-
# Sanitizer build (clang), the ThreadSanitizer build (g++), a short run of each fuzz target, and the
# Windows cross build (mingw-w64) with its tests under wine. Installs what it needs on Debian or
# Ubuntu. Any failing test fails the script.
#   scripts/test.sh              everything
#   scripts/test.sh native asan  just these presets (native, asan, tsan, fuzz, windows); the
#                                windows tests also use the native build, which they build (or
#                                bring up to date) first
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

EnsurePackages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
EnsureOptionalPackages "${OPTIONAL_PACKAGES[@]}"

presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(native asan tsan fuzz windows)

Build() {
    echo "=== $1: configure and build"
    cmake --preset "$1" -DGAME_WARNINGS_AS_ERRORS=ON >/dev/null
    cmake --build --preset "$1" -j "$JOBS"
}

# Debian's wine loader is linked at a fixed address (0x7d000000) and has no preloader to reserve
# wine's fixed ranges. The kernel puts the loader's heap at a random distance after it, up to about
# a gigabyte, and now and then on the range at 0x7ff00000 where wine maps the system's shared
# data: wine then ends at once with status 1 and, with its messages off, says nothing ("failed to
# map the shared user data"). That happened once in some thousands of starts. Without address
# randomness (setarch -R, which the children keep) the heap starts just after the loader.
NO_ASLR="setarch -R"

# wine keeps its state in a folder of its own, made afresh for the Windows tests and removed after
# them: the prefix, and (through TMPDIR) the folders where wine's server keeps its socket.
wine_dir=""
StopWine() {
    if [ -n "$wine_dir" ]; then
        wineserver -k 2>/dev/null || true
        rm -rf "$wine_dir"
    fi
}

# The prefix is set up before any test starts (and written out, as the server saves it when it
# ends), and then one wine server serves the whole run. Otherwise test programs started side by
# side race to set the prefix up, and a server that ends with its last program races with the next
# one starting, which then fails at once ("wine: chdir to .../server-...: No such file or
# directory"). wine's own services are started with the server, their output to /dev/null: started
# by a test program, they would keep that program's output open for as long as the server lives,
# and ctest would wait for it to the time limit.
StartWine() {
    wine_dir=$(mktemp -d -t twin-wells-wine.XXXXXX)
    export WINEPREFIX="$wine_dir/prefix" TMPDIR="$wine_dir" WINEDEBUG=-all
    echo "=== windows: wine prefix and server"
    $NO_ASLR wineboot --init >/dev/null 2>&1
    wineserver --wait
    wineserver --persistent >/dev/null 2>&1
    $NO_ASLR wineboot >/dev/null 2>&1
}

for preset in "${presets[@]}"; do
    if [ "$preset" = windows ]; then
        # The Windows programs are tested against the native ones, which must match the sources:
        # a build left from an older checkout would test the Windows programs against stale ones.
        Build native
        Build windows
        # A subshell, so that wine's settings and its server end with these tests.
        (
            trap StopWine EXIT
            StartWine
            echo "=== windows: test"
            $NO_ASLR ctest --preset windows -j "$JOBS"
        )
        continue
    fi
    Build "$preset"
    echo "=== $preset: test"
    ctest --preset "$preset" -j "$JOBS"
done
echo "=== all tests passed"
