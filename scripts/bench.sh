#!/usr/bin/env bash
# Builds the native preset and runs every benchmark; each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

EnsurePackages "${BUILD_PACKAGES[@]}"
cmake --preset native >/dev/null
cmake --build --preset native -j "$JOBS"
for program in build/native/bench/*; do
    [ -x "$program" ] || continue
    echo "=== $(basename "$program")"
    "$program"
done

echo "=== match figures (a real client and server under Xvfb)"
EnsurePackages "${TEST_PACKAGES[@]}"
/usr/bin/python3 bench/client/match_figures.py --bin build/native/bin
