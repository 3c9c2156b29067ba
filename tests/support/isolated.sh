#!/usr/bin/env bash
# Runs one test command in a network namespace of its own, whose only interface is its own
# loopback, up. The servers a test starts then listen on that loopback alone: they never meet the
# machine's own ports (a player's running server, another checkout's test run), and tests that
# use the same port can run side by side.
#
#   isolated.sh COMMAND...          the command in a namespace of its own
#   isolated.sh --wine COMMAND...   the same, for a command that runs programs under wine
#   isolated.sh --wine-program COMMAND...
#                                   the same, for one program run under wine whose output is read
#                                   only while the launcher runs (a test program under ctest)
#
# With --wine the command gets a wine prefix and a wine server of its own, started inside the
# namespace: wine's server makes the sockets of the programs it serves, so a server started outside
# would listen on the machine's ports. The prefix is a copy of GAME_WINE_TEMPLATE (a prefix already
# set up; else WINEPREFIX, else ~/.wine), made beside the test's own TMPDIR, and is removed after.
#
# Needs root for the namespace (as the dead-link tests do); without it a user namespace is asked for.
set -euo pipefail

wine=""
case "${1:-}" in
    --wine | --wine-program) wine=$1; shift ;;
esac
if [ "${1:-}" != --inside ]; then
    own_user=()
    [ "$(id -u)" -eq 0 ] || own_user=(--user --map-root-user)
    flags=()
    [ -n "$wine" ] && flags=("$wine")
    exec unshare "${own_user[@]}" --net -- "$BASH" "$0" "${flags[@]}" --inside "$@"
fi
shift

ip link set lo up

if [ -z "$wine" ]; then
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
# Every process left in this namespace is the command's: its wine server and wine's services, which
# may hold the command's output. They are killed outright, since the copy of the prefix is thrown
# away: asked to end, the server would first write the registry out, which takes most of a second.
# A service may be starting another as they are killed, and that one is new to the next look, so
# the namespace is looked at again until none is left (a killed process has no namespace).
KillLeftInNamespace() {
    local entry found
    found=0
    for entry in /proc/[0-9]*; do
        if [ "${entry#/proc/}" != $$ ] && [ "$entry/ns/net" -ef /proc/$$/ns/net ]; then
            kill -9 "${entry#/proc/}" 2>/dev/null || true
            found=1
        fi
    done
    [ "$found" -eq 1 ]
}
StopOwnWine() {
    local look
    for look in $(seq 100); do
        KillLeftInNamespace || break
        sleep 0.02
    done
    rm -rf "$own"
}
trap StopOwnWine EXIT
CopyPrefix "$template" "$own/prefix"
export WINEPREFIX="$own/prefix" TMPDIR="$own" WINEDEBUG=${WINEDEBUG:--all}
# One server for the whole command: a server that ended with one program would race with the next
# program's start, which then fails at once. For a command that starts programs of its own, wine's
# services are started with the server, their output to /dev/null: started by a program, they would
# keep its output open for as long as the server lives, and a test that reads a program's output to
# its end would wait for ever. One test program under ctest may start them itself: they end with
# the server, before ctest reads its output to the end.
wineserver --persistent >/dev/null 2>&1 </dev/null
if [ "$wine" = --wine ]; then
    wineboot >/dev/null 2>&1 </dev/null || true
fi
status=0
"$@" || status=$?
exit "$status"
