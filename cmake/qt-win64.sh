#!/usr/bin/env bash
# Builds Qt for 64-bit Windows with mingw-w64 from Debian's own qt6-base source, the same version
# as the machine's Qt (whose moc, uic and rcc the cross build uses), and prints the prefix it is
# installed in. The result lives in ${XDG_CACHE_HOME:-~/.cache}/pelox/, in a folder named after
# the Qt version and a digest of the options below, and is reused as long as both are the same.
# The source comes from `apt-get source` through a private apt configuration
# (tools/lib/apt-source.sh): the machine's own apt setup is only read, never changed. Build
# output goes to build.log beside the prefix; progress and the prefix go to standard error and
# standard output.
#   PELOX_QT_WIN64_SOURCE  an unpacked qt6-base source folder to use instead of apt-get source
#   PELOX_JOBS             parallel compile jobs (default: every core)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/lib/harness.sh"
. "$top/tools/lib/apt-source.sh"
cache=${XDG_CACHE_HOME:-$HOME/.cache}/pelox
jobs=${PELOX_JOBS:-$(nproc 2>/dev/null || echo 2)}
fail() {
    say "ERROR: $*"
    say "ERROR: set PELOX_QT_WIN64_SOURCE to an unpacked qt6-base $version source to build from it," \
        "or PELOX_SKIP_WINDOWS=1 to skip the Windows stage"
    exit 1
}

version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) ||
    { say "ERROR: qt6-base-dev is not installed (./dev deps installs it)"; exit 1; }

# Everything that shapes the result; its digest names the cache folder.
options=(
    -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_pkg_config=OFF
    -DINPUT_opengl=no -DFEATURE_opengl_dynamic=OFF -DFEATURE_dynamicgl=OFF
    -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF
    -DFEATURE_openssl=OFF # QtNetwork is built for QLocalServer only (one Pelox per session)
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_zstd=OFF -DFEATURE_icu=OFF
    -DFEATURE_tabletevent=OFF # the +dfsg source has no wintab.h
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_testlib=ON
)
toolchain=$top/cmake/toolchain-mingw64.cmake
digest=$({
    printf '%s\n' "${options[@]}"
    x86_64-w64-mingw32-g++-posix --version | head -1
} | sha256sum | cut -c1-12)
home=$cache/qt-$version-win64-$digest
prefix=$home/prefix
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

command -v ninja >/dev/null || { say "ERROR: ninja is missing (./dev deps installs it)"; exit 1; }
mkdir -p "$home"
log=$home/build.log
: >"$log"

# The source: a given folder, else Debian's through a private apt configuration.
source_dir=${PELOX_QT_WIN64_SOURCE:-}
if [ -z "$source_dir" ]; then
    upstream=${version%%-*}
    upstream=${upstream#*:}
    source_dir=$home/src/qt6-base-$upstream
    if [ ! -f "$source_dir/CMakeLists.txt" ]; then
        rm -rf "$home/apt" "$home/src"
        say "fetching the qt6-base $version source (apt-get source, private lists in $home/apt)"
        private_apt_source "$home/apt" "qt6-base=$version" "$home/src" "$log" ||
            fail "no qt6-base $version source fetched"
        found=$(find "$home/src" -mindepth 2 -maxdepth 2 -name CMakeLists.txt -printf '%h\n' | head -1)
        [ -n "$found" ] || fail "apt-get source unpacked no qt6-base source in $home/src"
        source_dir=$found
    fi
fi
[ -f "$source_dir/CMakeLists.txt" ] || fail "$source_dir holds no qt6-base source"

started=$(date +%s)
say "building Qt $version for Windows into $prefix ($jobs jobs, log: $log)"
rm -rf "$home/build" "$prefix"
cmake -S "$source_dir" -B "$home/build" "${options[@]}" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" >>"$log" 2>&1 || fail "configuring Qt failed (see $log)"
# Qt's headers declare, and its sources then define, many functions without dllimport: about
# 1,500 such warnings are expected, so the build's output stays in the log.
cmake --build "$home/build" -j "$jobs" >>"$log" 2>&1 ||
    { tail -30 "$log" >&2; fail "building Qt failed (see $log)"; }
cmake --install "$home/build" >>"$log" 2>&1 || fail "installing Qt failed (see $log)"
touch "$prefix/.complete"
rm -rf "$home/build" "$home/src" "$home/apt" # the installed prefix is all that is reused
say "Qt built in $(($(date +%s) - started)) s, $(du -sh "$prefix" | cut -f1) installed"
echo "$prefix"
