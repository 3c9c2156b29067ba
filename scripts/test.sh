#!/usr/bin/env bash
# Builds and runs every test: the native build (g++), the AddressSanitizer + UndefinedBehavior-
# Sanitizer build (clang), the ThreadSanitizer build (g++), a short run of each fuzz target, and the
# Windows cross build (mingw-w64) with its tests under wine. Installs what it needs on Debian or
# Ubuntu. Any failing test fails the script.
#   scripts/test.sh              everything
#   scripts/test.sh native asan  just these presets (native, asan, tsan, fuzz, windows); the
#                                windows tests also use the native build, which they build first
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

# wine keeps its state in a prefix of its own, made afresh for this run and removed after it.
wine_prefix=""
trap 'if [ -n "$wine_prefix" ]; then rm -rf "$wine_prefix"; fi' EXIT

for preset in "${presets[@]}"; do
    if [ "$preset" = windows ]; then
        # The Windows programs are tested against the native ones.
        [ -x build/native/bin/server ] || Build native
        wine_prefix=$(mktemp -d -t twin-wells-wine.XXXXXX)
        export WINEPREFIX="$wine_prefix" WINEDEBUG=-all
    fi
    Build "$preset"
    echo "=== $preset: test"
    ctest --preset "$preset" -j "$JOBS"
done
echo "=== all tests passed"
