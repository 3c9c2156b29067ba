# shellcheck shell=bash disable=SC2034  # the lists and JOBS are for the scripts that source this
# Sourced by the other scripts: installs the Debian/Ubuntu packages a task needs, once, when any is
# missing. Runs apt-get through sudo when not root.

# dpkg-dev brings dpkg-shlibdeps, with which CPack finds the Debian package's dependencies.
BUILD_PACKAGES=(cmake ninja-build g++ clang libgtest-dev libgmock-dev libbenchmark-dev pkg-config
                libsdl2-dev dpkg-dev)
# llvm brings llvm-symbolizer, without which clang's sanitizer reports name no functions and the
# leak suppressions, which name functions, match nothing. A failing end-to-end test prints the
# stack of each program still running with eu-stack (elfutils), else gdb. nftables cuts a player
# off in the dead-link tests. The Debian package is checked with lintian and installed into a minimal system
# that debootstrap makes.
TEST_PACKAGES=(xvfb xdotool x11-utils imagemagick python3 python3-pil python3-xlib iproute2 procps
               llvm elfutils gdb nftables lintian debootstrap)
# The key-to-screen latency figures' screen watcher (bench/client/ScreenWatch.cpp) sends keys through
# XTEST and reads the screen with MIT-SHM; the native build leaves it out without these.
BENCH_PACKAGES=(libx11-dev libxext-dev libxtst-dev)
OPTIONAL_PACKAGES=(libclang-rt-14-dev)
# The style check (scripts/check_style.sh) formats with clang-format and lints with clang-tidy.
STYLE_PACKAGES=(clang-format clang-tidy)
# The Windows cross build and its tests under wine.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
                  googletest wine wine64)

AptRun() {
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive "$@"
    else
        sudo DEBIAN_FRONTEND=noninteractive "$@"
    fi
}

MissingPackages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            echo "$package"
    done
}

apt_updated=0
EnsurePackages() {
    local missing
    missing=$(MissingPackages "$@")
    [ -z "$missing" ] && return 0
    echo "Installing: ${missing//$'\n'/ }"
    if [ "$apt_updated" -eq 0 ]; then
        AptRun apt-get update -qq
        apt_updated=1
    fi
    # shellcheck disable=SC2086
    AptRun apt-get install -y -qq --no-install-recommends $missing
}

# Packages that only some distributions carry; a failure to install them is not fatal.
EnsureOptionalPackages() {
    local package
    for package in "$@"; do
        EnsurePackages "$package" >/dev/null 2>&1 || echo "note: optional package $package not installed"
    done
}

JOBS=$(nproc 2>/dev/null || echo 2)
