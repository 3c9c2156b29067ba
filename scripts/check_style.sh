#!/usr/bin/env bash
# Checks the style the repository keeps, and fails when a file strays from it:
#   1. every C++ source and header in the repository's own folders (build/ and hidden folders left
#      out) is formatted as the committed .clang-format says;
#   2. every source that the native build compiles in the portable folders (client, server, shared,
#      bot), the platform layer, the tests and the benchmarks gives no finding under the committed
#      .clang-tidy (bench/ keeps Google Benchmark's BM_ names: bench/.clang-tidy); the headers they
#      include are checked as far as its HeaderFilterRegex reaches. The Win32 backend and its tests
#      are compiled only by the mingw build, and the fuzz targets only by the fuzz preset, whose
#      compile commands clang-tidy cannot read as the native ones: those are left out.
#      client/.clang-tidy and bot/.clang-tidy add that no mutable object lives at namespace scope
#      there (cppcoreguidelines-avoid-non-const-global-variables).
# clang-tidy reads the compile commands of the native build, which a configure writes:
#   cmake --preset native && scripts/check_style.sh [BUILD_DIR]   (default build/native)
# scripts/test.sh runs this as its preset "style". Files are checked in parallel, JOBS at a time
# (default: the number of cores).
#   CHECK_STYLE_FIX=1 scripts/check_style.sh   rewrites the files that stray from the format instead
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/native}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
TIDY_FOLDERS=(client server shared bot platform tests bench)

# NUL-separated, so that no file name is split.
CppFiles() {
    find . -path ./build -prune -o -path './.*' -prune -o -type f \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print0
}

CheckFormat() {
    local count
    count=$(CppFiles | tr -cd '\0' | wc -c)
    echo "=== style: clang-format over $count files"
    if [ "${CHECK_STYLE_FIX:-0}" = 1 ]; then
        CppFiles | xargs -0 -r clang-format -i
        return 0
    fi
    # xargs ends with status 123 when any clang-format found a line to change.
    if ! CppFiles | xargs -0 -r -P "$jobs" -n 16 clang-format --dry-run --Werror; then
        echo "FAILED: the files above differ from .clang-format (CHECK_STYLE_FIX=1 rewrites them)" >&2
        return 1
    fi
}

# One translation unit; its findings are printed in one piece, so that parallel runs do not
# interleave them. clang-tidy's count of the warnings it left out (all in system headers) is noise.
# shellcheck disable=SC2317  # called by xargs, through bash -c
TidyOne() {
    local output status=0
    output=$(clang-tidy -p "$TIDY_BUILD_DIR" --quiet --warnings-as-errors='*' "$1" 2>&1) || status=$?
    if [ "$status" -ne 0 ]; then
        printf '%s\n' "$output" | grep -v ' warnings\? generated\.$' || true
    fi
    return "$status"
}

CheckTidy() {
    if [ ! -f "$build_dir/compile_commands.json" ]; then
        echo "FAILED: no $build_dir/compile_commands.json; configure first: cmake --preset native" >&2
        return 1
    fi
    local files=() compiled=() file
    mapfile -d '' files < <(find "${TIDY_FOLDERS[@]}" -type f -name '*.cpp' -print0 | sort -z)
    for file in "${files[@]}"; do
        grep -qF "\"file\": \"$PWD/$file\"" "$build_dir/compile_commands.json" && compiled+=("$file")
    done
    echo "=== style: clang-tidy over ${#compiled[@]} files of ${TIDY_FOLDERS[*]} (of ${#files[@]}: the" \
        "rest only other builds compile), $jobs at a time"
    files=("${compiled[@]}")
    export TIDY_BUILD_DIR="$build_dir"
    export -f TidyOne
    # shellcheck disable=SC2016  # $1 is expanded by the bash that xargs starts
    if ! printf '%s\0' "${files[@]}" | xargs -0 -r -P "$jobs" -n 1 bash -c 'TidyOne "$1"' _; then
        echo "FAILED: clang-tidy found the above" >&2
        return 1
    fi
}

for tool in clang-format clang-tidy; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAILED: $tool is not installed (scripts/deps.sh lists it in STYLE_PACKAGES)" >&2
        exit 1
    fi
done
started=$SECONDS
status=0
CheckFormat || status=1
CheckTidy || status=1
echo "=== style: checked in $((SECONDS - started)) s"
exit "$status"
