#!/usr/bin/env bash
# Google Benchmark built in Release from Debian's own source package, for ./dev bench.
#
#   bench/benchmark-library.sh      prints the install prefix (the CMake package is under it)
#
# Debian's libbenchmark is built without NDEBUG, so every benchmark program linked with it
# prints "Library was built as DEBUG. Timings may be affected." This fetches the source of the
# very version Debian ships (apt-get source through a private apt configuration,
# tools/lib/apt-source.sh, so the system's apt setup is left as it is), builds it
# in Release (static, configured as Debian's rules do otherwise) and installs it into a cache
# outside the work tree. A second run finds it there.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../tools/lib/apt-source.sh"

version=$(dpkg-query -W -f='${source:Version}' libbenchmark-dev 2>/dev/null || true)
[ -n "$version" ] || { echo "benchmark-library: libbenchmark-dev is not installed" >&2; exit 1; }
cache=${PELOX_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/pelox}/benchmark-$version
prefix=$cache/install
if [ -f "$prefix/lib/cmake/benchmark/benchmarkConfig.cmake" ]; then
    echo "$prefix"
    exit 0
fi

rm -rf "$cache/apt" "$cache/src"
echo "benchmark-library: fetching Debian's source of benchmark $version" >&2
mkdir -p "$cache"
private_apt_source "$cache/apt" "benchmark=$version" "$cache/src" "$cache/apt.log" || exit 1
source_dir=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name 'benchmark-*' | head -n1)
[ -d "$source_dir" ] || { echo "benchmark-library: no source tree in $cache/src" >&2; exit 1; }

echo "benchmark-library: building it in Release" >&2
cmake -S "$source_dir" -B "$cache/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DGIT_VERSION="${version%-*}" \
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF >&2
cmake --build "$cache/build" -j "${PELOX_JOBS:-4}" >&2
cmake --install "$cache/build" >&2
echo "$prefix"
