#!/usr/bin/env bash
# Builds the game and starts a local match on this machine: the server on port 3003.
# Installs what it needs on Debian or Ubuntu.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

EnsurePackages "${BUILD_PACKAGES[@]}"
cmake --preset native >/dev/null
cmake --build --preset native -j "$JOBS"

cd build/native/bin
exec ./server
