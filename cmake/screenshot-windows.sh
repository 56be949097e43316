#!/usr/bin/env bash
# Takes docs/pelox-windows.png: pelox.exe from the Windows zip, under Wine with its X11 driver on
# a private Xvfb display (in Wine's virtual desktop), showing fakewinamp's title and figures, with the native emulator
# serving COM1. Its own Wine prefix (<cross build>/wine/shot-prefix), so the test prefix keeps its
# null driver. Run after the Windows stage (cmake/test-stage-windows.sh) has built the zip.
#   cmake/screenshot-windows.sh [OUTPUT.png]    (default docs/pelox-windows.png)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
native=${PELOX_BUILD_DIR:-$top/build}
cross=${PELOX_WIN64_BUILD_DIR:-$native/win64}
out=${1:-$top/docs/pelox-windows.png}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cross/CMakeCache.txt")
zip=$native/pelox-$version-win64.zip
[ -f "$zip" ] || { echo "screenshot-windows: no $zip (run cmake/test-stage-windows.sh)" >&2; exit 1; }

work=$cross/wine/shot
rm -rf "$work" && mkdir -p "$work/app"
(cd "$work/app" && cmake -E tar xf "$zip")
app=$(find "$work/app" -name pelox.exe -printf '%h\n' | head -1)
link=$work/com1.link
export WINEPREFIX=$cross/wine/shot-prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    wineserver -k 2>/dev/null || true
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x500x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

cat >"$work/settings.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]
"Graphics"="x11"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]
"Default"="600x370"

[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]
"COM1"="$link"
REG
wineboot >"$work/wineboot.log" 2>&1
wine regedit /S "Z:${work//\//\\}\\settings.reg" >>"$work/wineboot.log" 2>&1
wineserver -k
wineserver -w
wineboot >>"$work/wineboot.log" 2>&1

"$native/bin/pelox-emulator" --headless --link "$link" --exit-after 60000 \
    --png "$work/lcd.png" --scale 3 >"$work/emulator.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.05; done
wine "$cross/bin/fakewinamp.exe" exit-after 60000 \
    window "Winamp v2.x" "7. Les Rita Mitsouko - Marcia Baila - Winamp" \
    answer 0 104 1 answer 0 105 83000 answer 1 105 245 answer 0 125 6 \
    answer 0 126 44 answer 1 126 192 answer 2 126 2 >"$work/fakewinamp.out" 2>&1 &
pids+=($!)
sleep 2
(cd "$work" && wine "$app/pelox.exe" >"$work/pelox.out" 2>&1) &
pids+=($!)

# Wine's virtual desktop (so that windows get Wine's own Windows-style frames), once Pelox's
# window is on it and its labels show the player's figures.
sleep 8
kill -0 "${pids[-1]}" 2>/dev/null || { echo "screenshot-windows: pelox ended:" >&2; cat "$work/pelox.out" >&2; exit 1; }
desktop=$(xwininfo -root -tree | awk '/Wine desktop/ { print $1; exit }')
[ -n "$desktop" ] || { echo "screenshot-windows: no Wine desktop window" >&2; exit 1; }
mkdir -p "$(dirname "$out")"
import -window "$desktop" "$out"
echo "screenshot-windows: wrote $out ($(identify -format '%wx%h' "$out"))"
