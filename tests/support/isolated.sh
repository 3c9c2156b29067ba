#!/usr/bin/env bash
# Runs one test command in a network namespace of its own, whose only interface is its own
# loopback, up. The servers a test starts then listen on that loopback alone: they never meet the
# machine's own ports (a player's running server, another checkout's test run), and tests that
# use the same port can run side by side.
#
#   isolated.sh COMMAND...          the command in a namespace of its own
#   isolated.sh --wine COMMAND...   the same, for a command that runs programs under wine
#
# With --wine the command gets a wine prefix and a wine server of its own, started inside the
# namespace: wine's server makes the sockets of the programs it serves, so a server started outside
# would listen on the machine's ports. The prefix is a copy of GAME_WINE_TEMPLATE (a prefix already
# set up; else WINEPREFIX, else ~/.wine), made beside the test's own TMPDIR, and is removed after.
#
# Needs root for the namespace (as the dead-link tests do); without it a user namespace is asked for.
set -euo pipefail

wine=0
if [ "${1:-}" = --wine ]; then
    wine=1
    shift
fi
if [ "${1:-}" != --inside ]; then
    own_user=()
    [ "$(id -u)" -eq 0 ] || own_user=(--user --map-root-user)
    flags=()
    [ "$wine" -eq 1 ] && flags=(--wine)
    exec unshare "${own_user[@]}" --net -- "$BASH" "$0" "${flags[@]}" --inside "$@"
fi
shift

ip link set lo up

if [ "$wine" -eq 0 ]; then
    exec "$@"
fi

# The copy links the files of drive_c, which wine only reads, and copies the registry and the .ini
# files, which it rewrites (a copy in full where links cannot be made).
CopyPrefix() {
    local template=$1 copy=$2 name
    if ! cp -al "$template" "$copy" 2>/dev/null; then
        rm -rf "$copy"
        cp -a "$template" "$copy"
        return
    fi
    for name in "$copy"/*.reg "$copy"/drive_c/windows/*.ini; do
        [ -e "$name" ] || continue
        rm -f "$name"
        cp -p "$template/${name#"$copy"/}" "$name"
    done
}

template=${GAME_WINE_TEMPLATE:-${WINEPREFIX:-$HOME/.wine}}
own=$(mktemp -d "${TMPDIR:-/tmp}/twin-wells-test.XXXXXX")
StopOwnWine() {
    wineserver -k >/dev/null 2>&1 || true
    rm -rf "$own"
}
trap StopOwnWine EXIT
CopyPrefix "$template" "$own/prefix"
export WINEPREFIX="$own/prefix" TMPDIR="$own" WINEDEBUG=${WINEDEBUG:--all}
# One server for the whole command: a server that ended with one program would race with the next
# program's start, which then fails at once. wine's own services are started with it, their output
# to /dev/null: started by a test program, they would keep that program's output open for as long
# as the server lives, and a test that reads the program's output to its end would wait for ever.
wineserver --persistent >/dev/null 2>&1 </dev/null
wineboot >/dev/null 2>&1 </dev/null || true
status=0
"$@" || status=$?
exit "$status"
