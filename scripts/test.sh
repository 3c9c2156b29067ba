#!/usr/bin/env bash
# Checks the style, then builds and runs every test: the native build (g++), the AddressSanitizer +
# UndefinedBehaviorSanitizer build (clang), the ThreadSanitizer build (g++), a short run of each fuzz
# target, and the Windows cross build (mingw-w64) with its tests under wine. Installs what it needs
# on Debian or Ubuntu. A style finding or any failing test fails the script, and so does a file or
# folder that the tests leave in their temporary folder.
#   scripts/test.sh              everything
#   scripts/test.sh native asan  just these presets (style, native, asan, tsan, fuzz, windows); the
#                                windows tests also use the native build, which they build (or
#                                bring up to date) first
#   scripts/test.sh style        just the style (scripts/check_style.sh: clang-format over every
#                                source, clang-tidy over the portable folders with the native
#                                build's compile commands, which it configures)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(style native asan tsan fuzz windows)
# The style check runs no test program, and needs none of the test packages.
runs_tests=0
for preset in "${presets[@]}"; do
    [ "$preset" != style ] && runs_tests=1
done

EnsurePackages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" "${STYLE_PACKAGES[@]}"
if [ "$runs_tests" -eq 1 ]; then
    EnsurePackages "${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
    EnsureOptionalPackages "${OPTIONAL_PACKAGES[@]}"
fi

# The tests get a temporary folder of their own (TMPDIR), a fresh one inside the caller's TMPDIR
# (default /tmp), so that what other programs on the machine write there meanwhile does not count
# and what the tests leave is seen. Every test removes what it made, also when it fails: the folder
# must be empty after the tests, and the script fails otherwise, naming what was left. The
# script's own files (the port holder's count, wine's template prefix) sit beside it, and the
# whole run's folder is removed however the script ends.
run_dir=""
tests_tmp=""
MakeRunFolder() {
    run_dir=$(mktemp -d "${TMPDIR:-/tmp}/twin-wells-run.XXXXXX")
    tests_tmp="$run_dir/tests"
    mkdir "$tests_tmp"
}
# What the tests left in their temporary folder, one path a line (empty when nothing).
LeftInTestsFolder() {
    [ -n "$tests_tmp" ] && [ -d "$tests_tmp" ] || return 0
    find "$tests_tmp" -mindepth 1 -maxdepth 1 | sed "s|^$tests_tmp/||" | sort
}
CheckTestsFolder() {
    local left
    left=$(LeftInTestsFolder)
    if [ -n "$left" ]; then
        echo "FAILED: the tests left these in their temporary folder (TMPDIR):" >&2
        echo "$left" | sed 's/^/  /' >&2
        exit 1
    fi
}
RemoveRunFolder() {
    [ -n "$run_dir" ] || return 0
    local left
    left=$(LeftInTestsFolder)
    [ -n "$left" ] && echo "the tests left in TMPDIR (removed now): $(echo "$left" | tr '\n' ' ')" >&2
    rm -rf "$run_dir"
}

Configure() {
    cmake --preset "$1" -DGAME_WARNINGS_AS_ERRORS=ON >/dev/null
}

Build() {
    echo "=== $1: configure and build"
    Configure "$1"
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
# them. The prefix set up here is only a template: each test runs in a network namespace of its
# own with a copy of it and a wine server of its own there (tests/support/isolated.sh), since the
# wine server makes the sockets of the programs it serves. The template is set up, and written out
# by its server as that server ends, before any test copies it.
wine_dir=""
# A test that ctest ended at its time limit had no time to end its own wine server: those are
# ended here too.
StopWine() {
    local own
    if [ -n "$wine_dir" ]; then
        for own in "$wine_dir"/twin-wells-test.* "$tests_tmp"/twin-wells-test.*; do
            [ -d "$own/prefix" ] && WINEPREFIX="$own/prefix" TMPDIR="$own" wineserver -k 2>/dev/null
        done
        wineserver -k 2>/dev/null || true
        rm -rf "$wine_dir"
    fi
}

StartWine() {
    wine_dir=$(mktemp -d "$run_dir/wine.XXXXXX")
    export WINEPREFIX="$wine_dir/prefix" TMPDIR="$wine_dir" WINEDEBUG=-all
    export GAME_WINE_TEMPLATE="$WINEPREFIX"
    echo "=== windows: wine prefix"
    $NO_ASLR wineboot --init >/dev/null 2>&1
    wineserver --wait
}

# The machine's own match port is held by a listener of this script's while the tests run: a test
# must use the port of a network namespace of its own, and one that reached the machine's port
# instead would meet the listener, be cut off at once, and be counted. A port that another program
# holds already (a player's server) is held all the same.
port_count=""
HoldMatchPort() {
    port_count=$(mktemp "$run_dir/port.XXXXXX")
    coproc PORT_HOLDER { exec python3 tests/support/hold_port.py 3003 "$port_count"; }
    local answer=""
    read -r -t 10 answer <&"${PORT_HOLDER[0]}" || true
    case "$answer" in
        held) echo "=== the machine's port 3003 is held by the test command while the tests run" ;;
        taken) echo "=== the machine's port 3003 is held by another program while the tests run" ;;
        *) echo "the port holder did not start" >&2; exit 1 ;;
    esac
}
CheckMatchPort() {
    local reached
    reached=$(cat "$port_count" 2>/dev/null || echo 0)
    if [ "${reached:-0}" != 0 ]; then
        echo "FAILED: $reached connections reached the machine's own port 3003 during the tests" >&2
        exit 1
    fi
}
ReleaseMatchPort() {
    [ -n "${PORT_HOLDER_PID:-}" ] && kill "$PORT_HOLDER_PID" 2>/dev/null
    [ -n "$port_count" ] && rm -f "$port_count"
    return 0
}
EndRun() {
    ReleaseMatchPort
    RemoveRunFolder
}
trap EndRun EXIT
if [ "$runs_tests" -eq 1 ]; then
    MakeRunFolder
    HoldMatchPort
fi

for preset in "${presets[@]}"; do
    if [ "$preset" = style ]; then
        # The compile commands that clang-tidy reads are written by the configure alone.
        echo "=== style: configure native"
        Configure native
        JOBS="$JOBS" bash scripts/check_style.sh build/native
        continue
    fi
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
            TMPDIR="$tests_tmp" $NO_ASLR ctest --preset windows -j "$JOBS"
        )
        CheckMatchPort
        CheckTestsFolder
        continue
    fi
    Build "$preset"
    echo "=== $preset: test"
    TMPDIR="$tests_tmp" ctest --preset "$preset" -j "$JOBS"
    CheckMatchPort
    CheckTestsFolder
done
CheckMatchPort
CheckTestsFolder
echo "=== all tests passed"
