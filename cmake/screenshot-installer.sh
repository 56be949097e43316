#!/usr/bin/env bash
# Takes the installer's pictures in docs/: the licence page of the setup program
# (installer-licence.png), the Start-menu folder an install makes, opened in Wine's Explorer
# (installer-start-menu.png), and the uninstaller's page with its "also remove my settings"
# checkbox (uninstaller-settings.png); under Wine with its X11 driver on a private Xvfb display,
# in Wine's virtual desktop, in a prefix of its own (<cross build>/wine/installer-shot-prefix).
# Run after the Windows stage (cmake/test-stage-windows.sh) has built the installer.
#   cmake/screenshot-installer.sh [OUTPUT_DIR]    (default docs/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/lib/harness.sh"
. "$top/cmake/wine-desktop.sh"
in_xvfb PELOX_SHOT_IN_XVFB "-screen 0 800x520x24" "$0" "$@"
native=${PELOX_BUILD_DIR:-$top/build}
cross=${PELOX_WIN64_BUILD_DIR:-$native/win64}
out=${1:-$top/docs}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cross/CMakeCache.txt")
installer=$native/pelox-$version-win64-setup.exe
[ -f "$installer" ] || { say "no $installer (run cmake/test-stage-windows.sh)"; exit 1; }

work=$cross/wine/installer-shot
rm -rf "$work" "$cross/wine/installer-shot-prefix" && mkdir -p "$work" "$out"
wine_desktop_prefix "$cross/wine/installer-shot-prefix" "$work" 640x440

# shot NAME SECONDS COMMAND...: starts the Windows program, lets it draw for SECONDS, takes
# Wine's desktop into OUTPUT_DIR/NAME.png, and ends the program.
shot() {
    local name=$1 seconds=$2 pid desktop
    shift 2
    wine "$@" >"$work/$name.out" 2>&1 &
    pid=$!
    track "$pid"
    sleep "$seconds"
    desktop=$(wine_desktop_window)
    [ -n "$desktop" ] || { say "no Wine desktop window for $name"; exit 1; }
    import -window "$desktop" "$out/$name.png"
    echo "screenshot-installer: wrote $out/$name.png ($(identify -format '%wx%h' "$out/$name.png"))"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    untrack "$pid"
}

shot installer-licence 6 "$installer"
wineserver -k
wineserver -w
timeout 120 wine "$installer" /S
shot installer-start-menu 6 start explorer 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Pelox'
wineserver -k
wineserver -w
shot uninstaller-settings 6 'C:\Program Files\Pelox\Uninstall.exe'
