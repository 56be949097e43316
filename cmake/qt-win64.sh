#!/usr/bin/env bash
# Builds Qt for 64-bit Windows with mingw-w64 from Debian's own qt6-base source, the same version
# as the machine's Qt (whose moc, uic and rcc the cross build uses), and prints the prefix it is
# installed in. The result lives in ${XDG_CACHE_HOME:-~/.cache}/pelox/, in a folder named after
# the Qt version and a digest of the options below, and is reused as long as both are the same.
# The source comes from `apt-get source` through a private apt configuration (a deb-src list made
# from the machine's Debian sources, private lists and caches): the machine's own apt setup is
# only read, never changed. Build output goes to build.log beside the prefix; progress and the
# prefix go to standard error and standard output.
#   PELOX_QT_WIN64_SOURCE  an unpacked qt6-base source folder to use instead of apt-get source
#   PELOX_JOBS             parallel compile jobs (default: every core)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/pelox
jobs=${PELOX_JOBS:-$(nproc 2>/dev/null || echo 2)}

say() { echo "qt-win64: $*" >&2; }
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
    -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF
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
        apt_dir=$home/apt
        rm -rf "$apt_dir" "$home/src"
        mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$home/src"
        # Every Debian archive the machine installs from, as a source archive: the deb lines of
        # sources.list(.d)/*.list and the deb822 stanzas of *.sources whose URIs are Debian's.
        {
            cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
                sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' | grep -i 'debian' || true
        } >"$apt_dir/sources.list"
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            awk 'BEGIN { RS = ""; ORS = "\n\n" }
                 /(^|\n)URIs:[^\n]*debian/ && /(^|\n)Types:[^\n]*deb/ && !/(^|\n)Enabled: *no/ {
                     sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
        done >"$apt_dir/debian.sources"
        mkdir -p "$apt_dir/sources.list.d"
        mv "$apt_dir/debian.sources" "$apt_dir/sources.list.d/"
        apt_options=(
            -o Dir::Etc::SourceList="$apt_dir/sources.list"
            -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
            -o Dir::State::Lists="$apt_dir/lists"
            -o Dir::Cache="$apt_dir/cache"
            -o APT::Sandbox::User=root
        )
        grep -q . "$apt_dir/sources.list" "$apt_dir/sources.list.d/debian.sources" ||
            fail "no Debian archive found in /etc/apt/sources.list(.d) to fetch the qt6-base source from"
        say "fetching the qt6-base $version source (apt-get source, private lists in $apt_dir)"
        apt-get "${apt_options[@]}" update >>"$log" 2>&1 ||
            fail "apt-get update of the deb-src lists failed (see $log)"
        (cd "$home/src" && apt-get "${apt_options[@]}" source "qt6-base=$version") >>"$log" 2>&1 ||
            fail "apt-get source qt6-base=$version failed: no source archive reachable (see $log)"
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
