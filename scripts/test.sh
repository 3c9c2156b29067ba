#!/usr/bin/env bash
# Builds and runs every test: the native build (g++), the AddressSanitizer + UndefinedBehavior-
# Sanitizer build (clang), the ThreadSanitizer build (g++) and a short run of each fuzz target.
# Installs what it needs on Debian or Ubuntu. Any failing test fails the script.
#   scripts/test.sh              everything
#   scripts/test.sh native asan  just these presets (native, asan, tsan, fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

EnsurePackages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
EnsureOptionalPackages "${OPTIONAL_PACKAGES[@]}"

presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(native asan tsan fuzz)

for preset in "${presets[@]}"; do
    echo "=== $preset: configure and build"
    cmake --preset "$preset" -DGAME_WARNINGS_AS_ERRORS=ON >/dev/null
    cmake --build --preset "$preset" -j "$JOBS"
    echo "=== $preset: test"
    ctest --preset "$preset" -j "$JOBS"
done
echo "=== all tests passed"
