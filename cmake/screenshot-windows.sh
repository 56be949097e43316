#!/usr/bin/env bash
# Takes docs/pelox-windows.png: pelox.exe from the Windows zip, under Wine with its X11 driver on
# a private Xvfb display (in Wine's virtual desktop), showing fakewinamp's title and figures, with
# the native emulator serving COM1. Its own Wine prefix (<cross build>/wine/shot-prefix), so the
# test prefix keeps its null driver. Run after the Windows stage (cmake/test-stage-windows.sh) has built the zip.
#   cmake/screenshot-windows.sh [OUTPUT.png]    (default docs/pelox-windows.png)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/lib/harness.sh"
. "$top/tests/win32/fakewinamp-winamp.sh"
. "$top/cmake/wine-desktop.sh"
in_xvfb PELOX_SHOT_IN_XVFB "-screen 0 800x500x24" "$0" "$@"
native=${PELOX_BUILD_DIR:-$top/build}
cross=${PELOX_WIN64_BUILD_DIR:-$native/win64}
out=${1:-$top/docs/pelox-windows.png}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cross/CMakeCache.txt")
zip=$native/pelox-$version-win64.zip
[ -f "$zip" ] || { say "no $zip (run cmake/test-stage-windows.sh)"; exit 1; }

work=$cross/wine/shot
rm -rf "$work" && mkdir -p "$work/app"
(cd "$work/app" && cmake -E tar xf "$zip")
app=$(find "$work/app" -name pelox.exe -printf '%h\n' | head -1)
link=$work/com1.link
wine_desktop_prefix "$cross/wine/shot-prefix" "$work" 600x370 "
[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]
\"COM1\"=\"$link\""

emulator_start 5 "$native/bin/pelox-emulator" "$link" "$work/emulator.out" --headless \
    --exit-after 60000 --png "$work/lcd.png" --scale 3
wine "$cross/bin/fakewinamp.exe" exit-after 60000 "${fakewinamp_winamp[@]}" \
    >"$work/fakewinamp.out" 2>&1 &
track $!
sleep 2
(cd "$work" && wine "$app/pelox.exe" >"$work/pelox.out" 2>&1) &
pelox_pid=$!
track "$pelox_pid"

# Wine's virtual desktop (so that windows get Wine's own Windows-style frames), once Pelox's
# window is on it and its labels show the player's figures.
sleep 8
kill -0 "$pelox_pid" 2>/dev/null || { say "pelox ended:"; cat "$work/pelox.out" >&2; exit 1; }
desktop=$(wine_desktop_window)
[ -n "$desktop" ] || { say "no Wine desktop window"; exit 1; }
mkdir -p "$(dirname "$out")"
import -window "$desktop" "$out"
echo "screenshot-windows: wrote $out ($(identify -format '%wx%h' "$out"))"
