#!/usr/bin/env bash
# Builds the native preset and runs every benchmark; each prints its own figures.
#
#   bash scripts/bench.sh                   every benchmark in full; the key-to-screen latency also
#                                           with the Windows programs under wine (it builds the
#                                           windows preset too)
#   bash scripts/bench.sh --quick           each at its shortest: whether it runs, not its figures
#                                           (the latency natively only)
#   bash scripts/bench.sh --build-dir DIR   the programs of the build in DIR as they are, neither
#                                           built nor installed for (the test command's quick run)
#
# Ends with status 1 when a benchmark cannot run: its program fails to start or ends with a status
# other than 0, or one of its cases reports an error (a server that does not start, namespaces that
# cannot be made). The figures never decide the status.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
build_dir=
windows_bin=
while [ $# -gt 0 ]; do
    case $1 in
        --quick) quick=1 ;;
        --build-dir) build_dir=$2; shift ;;
        *) echo "usage: bench.sh [--quick] [--build-dir DIR]" >&2; exit 2 ;;
    esac
    shift
done

if [ -z "$build_dir" ]; then
    source scripts/deps.sh
    EnsurePackages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
    cmake --preset native >/dev/null
    cmake --build --preset native -j "$JOBS"
    EnsurePackages "${TEST_PACKAGES[@]}"
    build_dir=build/native
    if [ "$quick" -eq 0 ]; then
        EnsurePackages "${WINDOWS_PACKAGES[@]}"
        cmake --preset windows >/dev/null
        cmake --build --preset windows -j "$JOBS"
        windows_bin=build/windows/bin
    fi
fi

# Each program's own options for the shortest run; the rest take GAME_BENCH_QUICK alone.
declare -A quick_options=([bot_bench]="--runs 1 --cap 20")
benchmark_options=()
if [ "$quick" -eq 1 ]; then
    export GAME_BENCH_QUICK=1
    benchmark_options=(--benchmark_min_time=0.01)
fi

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
failed=()

# Whether the JSON report of a benchmark program holds a case that reported an error.
ReportsError() {
    /usr/bin/python3 -c '
import json, sys
cases = json.load(open(sys.argv[1])).get("benchmarks", [])
sys.exit(0 if any(case.get("error_occurred") for case in cases) else 1)' "$1"
}

programs=0
for program in "$build_dir"/bench/*; do
    # The folder also holds CMake's own folders, which are executable too.
    [ -f "$program" ] && [ -x "$program" ] || continue
    name=$(basename "$program")
    programs=$((programs + 1))
    echo "=== $name"
    options=()
    if [ "$quick" -eq 1 ] && [ -n "${quick_options[$name]:-}" ]; then
        read -ra options <<<"${quick_options[$name]}"
    fi
    report="$results/$name.json"
    status=0
    "$program" "${options[@]}" "${benchmark_options[@]}" \
        --benchmark_out="$report" --benchmark_out_format=json || status=$?
    if [ "$status" -ne 0 ]; then
        failed+=("$name (status $status)")
    elif [ ! -s "$report" ]; then
        failed+=("$name (no report)")
    elif ReportsError "$report"; then
        failed+=("$name (a case reported an error)")
    fi
done
[ "$programs" -gt 0 ] || failed+=("no benchmark program in $build_dir/bench")

# The figures below start the programs through the tests' Python harness (tests/support/harness).
export PYTHONPATH="$PWD/tests/support${PYTHONPATH:+:$PYTHONPATH}"

echo "=== match figures (a real client and server under Xvfb)"
figure_options=()
[ "$quick" -eq 1 ] && figure_options=(--presses 5)
/usr/bin/python3 bench/client/match_figures.py --bin "$build_dir/bin" "${figure_options[@]}" ||
    failed+=("match_figures.py (status $?)")

echo "=== leaving a match (a real client's window closed mid-match, under Xvfb)"
close_options=()
[ "$quick" -eq 1 ] && close_options=(--runs 1)
/usr/bin/python3 bench/client/close_figures.py --bin "$build_dir/bin" "${close_options[@]}" ||
    failed+=("close_figures.py (status $?)")

# The evening figures pin themselves to cores 0-3, kept free for timing; at their shortest they run
# on the cores they were given, as inside the test command, which keeps those cores free.
echo "=== a LAN evening (a real server and clients on a bridge of network namespaces)"
evening_options=()
[ "$quick" -eq 1 ] && evening_options=(--runs 1 --rematches 0 --cores none)
/usr/bin/python3 bench/client/evening_figures.py --bin "$build_dir/bin" "${evening_options[@]}" ||
    failed+=("evening_figures.py (status $?)")
echo "=== key -> screen latency (two real clients, each under Xvfb, and the server in a namespace)"
latency_options=()
[ "$quick" -eq 1 ] && latency_options=(--presses 3 --rest-seconds 1)
[ -n "$windows_bin" ] && latency_options+=(--windows-bin "$windows_bin")
/usr/bin/python3 bench/client/latency_figures.py --bin "$build_dir/bin" "${latency_options[@]}" ||
    failed+=("latency_figures.py (status $?)")
# A hundred matches of two bots take about 20 minutes: in the full run only.
if [ "$quick" -eq 0 ]; then
    echo "=== a server over 100 matches in a row (two bots that play again)"
    /usr/bin/python3 bench/server/hosting_figures.py --bin "$build_dir/bin" ||
        failed+=("hosting_figures.py (status $?)")
fi

if [ "${#failed[@]}" -gt 0 ]; then
    echo "Benchmarks that could not run:" >&2
    printf '  %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "Every benchmark ran ($programs programs, the match, evening and latency figures)."
