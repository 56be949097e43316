#!/usr/bin/env bash
# The Windows stage of ./dev test: builds the Qt-free layers for Windows with mingw-w64 and runs
# their tests through Wine, in a private Wine prefix inside the cross build folder. Wine draws
# nothing (the null graphics driver; window messages still work), COM1 is mapped to the
# pseudo-terminal link that the native build's emulator serves and COM9 to a path that does not
# exist, so the machine's own serial ports are never opened. The Wine server's output goes to
# wine/wineserver.log; every Wine process of the prefix is ended at the end.
#   PELOX_BUILD_DIR        the native build (default build/); its bin/pelox-emulator is the peer
#   PELOX_WIN64_BUILD_DIR  the cross build (default <native build>/win64)
#   PELOX_JOBS             parallel jobs for the build and ctest (default: every core)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
native=${PELOX_BUILD_DIR:-$top/build}
cross=${PELOX_WIN64_BUILD_DIR:-$native/win64}
jobs=${PELOX_JOBS:-$(nproc 2>/dev/null || echo 2)}
started=$(date +%s)

say() { echo "test-stage-windows: $*"; }

for tool in x86_64-w64-mingw32-g++-posix wine wineserver wineboot; do
    command -v "$tool" >/dev/null || { say "$tool is missing (./dev deps installs it)" >&2; exit 1; }
done
emulator=$native/bin/pelox-emulator
if [ ! -x "$emulator" ]; then
    say "WARNING: $emulator is missing, so the serial tests on COM1 are NOT run" >&2
    emulator=
fi

wine_dir=$cross/wine
link=$wine_dir/com1.link
mkdir -p "$wine_dir"
export WINEPREFIX=$wine_dir/prefix WINEARCH=win64
export WINEDEBUG=-all                # no debug channels; also quiets Debian's wine32 hint
export WINEDLLOVERRIDES="mscoree,mshtml=" # never offer to install Mono or Gecko
unset DISPLAY WAYLAND_DISPLAY
server_log=$wine_dir/wineserver.log
: >"$server_log"
cleanup() { wineserver -k >/dev/null 2>&1 || true; }
trap cleanup EXIT

say "building the Windows programs in $cross"
cmake -S "$top" -B "$cross" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE="${PELOX_BUILD_TYPE:-RelWithDebInfo}" \
    -DPELOX_NATIVE_EMULATOR="$emulator" -DPELOX_WINE_COM1_LINK="$link" >/dev/null
cmake --build "$cross" -j "$jobs" >"$wine_dir/build.log" 2>&1 || {
    tail -40 "$wine_dir/build.log" >&2
    exit 1
}

say "built after $(($(date +%s) - started)) s"

# The prefix: created once, its settings written on every run (the link path follows the folder).
wineserver -k >/dev/null 2>&1 || true
fresh=reused
[ -f "$WINEPREFIX/system.reg" ] || fresh=created
cat >"$wine_dir/settings.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]
"Graphics"="null"

[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]
"COM1"="$link"
"COM9"="$wine_dir/no-such-port"
REG
reg_file=$wine_dir/settings.reg
wine regedit /S "Z:${reg_file//\//\\}" >>"$server_log" 2>&1 # Z: is the Unix root
wineserver -k >/dev/null 2>&1 || true
wineserver -w

# One persistent server for the whole run, its services started here so that their output goes
# to the log too. The serial ports are (re)made at start-up: COM1 must now be the link.
wineserver -p >>"$server_log" 2>&1
wineboot >>"$server_log" 2>&1
if [ "$(readlink "$WINEPREFIX/dosdevices/com1")" != "$link" ]; then
    say "COM1 is not mapped to $link; not running the serial tests on another port" >&2
    exit 1
fi
say "Wine prefix $fresh, ready after $(($(date +%s) - started)) s"

status=0
ctest --test-dir "$cross" --output-on-failure -j "$jobs" --timeout 120 2>&1 |
    tee "$wine_dir/ctest.log" || status=$?
say "Windows stage took $(($(date +%s) - started)) s (prefix $fresh)"
exit "$status"
