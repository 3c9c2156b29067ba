#!/usr/bin/env bash
# Builds the game and plays a local match on this machine: the server on port 3003 and two clients
# on 127.0.0.1, each in its own window. Installs what it needs on Debian or Ubuntu. Needs a
# graphical session (DISPLAY). The match ends when both windows are closed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

EnsurePackages "${BUILD_PACKAGES[@]}"
cmake --preset native >/dev/null
cmake --build --preset native -j "$JOBS"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "play.sh: no graphical session (DISPLAY is not set); the clients need one." >&2
    exit 1
fi

cd build/native/bin
log=$(mktemp -t twin-wells-server.XXXXXX.log)
# The server reads no keys here: after the match is decided it would wait for one per record.
./server </dev/null >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
sleep 0.3
if ! kill -0 "$server" 2>/dev/null; then
    echo "play.sh: the server did not start (is port 3003 in use?):" >&2
    cat "$log" >&2
    exit 1
fi

echo "Server log: $log"
echo "Two windows open at the same place; drag one aside. Each reads the arrow keys while it has"
echo "the keyboard focus. Close both windows to end the match."
./client &
first=$!
sleep 0.5
./client &
second=$!
status=0
wait "$first" || status=$?
wait "$second" || status=$?
exit "$status"
