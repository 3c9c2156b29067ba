#!/usr/bin/env bash
# Builds the game and plays a local match on this machine: the server on port 3003 and two clients
# on 127.0.0.1, each in its own window. Installs what it needs on Debian or Ubuntu. Needs a
# graphical session (DISPLAY). The server hosts match after match: once a match is decided, Enter
# in a window plays the next one. The script ends when every client's window is closed, or, when a
# client fails (a window it cannot open, say), as soon as the other one is left without a match to
# wait for; it then ends with the failed client's status.
#
#   play.sh --solo [BOT OPTIONS]   one client against the bot instead, for one person; the options
#                                  go to the bot (--level 1..10, --moves-per-second N)
# PLAY_BIN_DIR names a folder of programs already built (as a test gives); nothing is then built.
set -euo pipefail
cd "$(dirname "$0")/.."
solo=0
if [ "${1:-}" = "--solo" ]; then
    solo=1
    shift
fi
bin=${PLAY_BIN_DIR:-build/native/bin}
if [ -z "${PLAY_BIN_DIR:-}" ]; then
    source scripts/deps.sh
    EnsurePackages "${BUILD_PACKAGES[@]}"
    cmake --preset native >/dev/null
    # Only the programs that this script starts: the client brings its pictures and Config.txt
    # along. The tests and benchmarks are for scripts/test.sh and scripts/bench.sh.
    targets=(server client)
    [ "$solo" = 1 ] && targets+=(bot)
    cmake --build --preset native -j "$JOBS" --target "${targets[@]}"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "play.sh: no graphical session (DISPLAY is not set); the clients need one." >&2
    exit 1
fi

cd "$bin"
log=$(mktemp -t twin-wells-server.XXXXXX.log)
# The server hosts matches until it is ended (when this script ends), each once both players have
# left; it then waits for no key.
./server --matches 0 </dev/null >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
# A client that finds nobody listening ends at once: the clients wait (10 s at most) until the
# server says that it listens. It says so even when the port is taken, and then ends a moment
# later: the pause after the line is for that.
for _ in $(seq 100); do
    if grep -q "^Server is started\.$" "$log" || ! kill -0 "$server" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
sleep 0.3
if ! kill -0 "$server" 2>/dev/null || ! grep -q "^Server is started\.$" "$log"; then
    echo "play.sh: the server did not start (is port 3003 in use?):" >&2
    cat "$log" >&2
    exit 1
fi

echo "Server log: $log"
# A client that plays again (Enter once the match is decided) ends and leaves a new run of itself,
# which keeps this script's process group: the script follows every client in the group until none
# is left. It says when one ends: with its status when it is one that the script started; a new run
# is no child of the script, whose status the script cannot learn.
group=$(ps -o pgid= -p $$ | tr -d ' ')
FollowClients() {
    local -A names=() own=()
    local pid status failed=0 left number=0
    for pid in "$@"; do
        number=$((number + 1))
        names[$pid]="client $number"
        own[$pid]=1
    done
    while [ "${#names[@]}" -gt 0 ]; do
        for pid in $(pgrep -g "$group" -x client || true); do
            [ -n "${names[$pid]:-}" ] || names[$pid]="a new run of a client"
        done
        left=0
        for pid in "${!names[@]}"; do
            if kill -0 "$pid" 2>/dev/null; then
                left=$((left + 1))
                continue
            fi
            if [ -n "${own[$pid]:-}" ]; then
                status=0
                wait "$pid" || status=$?
                echo "play.sh: ${names[$pid]} (pid $pid) ended with status $status"
                [ "$status" -ne 0 ] && [ "$failed" -eq 0 ] && failed=$status
            else
                echo "play.sh: ${names[$pid]} (pid $pid) ended"
            fi
            unset "names[$pid]"
        done
        # A client that failed leaves the others short of a player: with fewer than two clients
        # left, the one still waiting would wait for a match that cannot come.
        if [ "$failed" -ne 0 ] && [ "$left" -lt 2 ]; then
            [ "$left" -gt 0 ] && echo "play.sh: no match can come for the client left; ending"
            return "$failed"
        fi
        [ "${#names[@]}" -gt 0 ] && sleep 0.5
    done
    return "$failed"
}
# Ends whatever the script started that still runs: the server, the bot and the clients.
# shellcheck disable=SC2317  # called from the EXIT trap
StopPrograms() {
    local clients
    clients=$(pgrep -g "$group" -x client || true)
    # shellcheck disable=SC2086  # one pid per word
    kill "$@" $clients 2>/dev/null || true
}
trap 'StopPrograms "$server"' EXIT
if [ "$solo" = 1 ]; then
    echo "One window opens; the bot plays the well on the right. Once the match is decided, press"
    echo "Enter to play again; close the window to end."
    ./client &
    player=$!
    sleep 0.5
    # The bot says who won after each match and joins the next one.
    ./bot --server 127.0.0.1 --again "$@" &
    bot=$!
    trap 'StopPrograms "$bot" "$server"' EXIT
    status=0
    FollowClients "$player" || status=$?
    exit "$status"
fi
echo "Two windows open at the same place; drag one aside. Each reads the arrow keys while it has"
echo "the keyboard focus. Once the match is decided, Enter in both windows plays again. Close"
echo "both windows to end."
./client &
first=$!
sleep 0.5
./client &
second=$!
status=0
FollowClients "$first" "$second" || status=$?
exit "$status"
