#!/usr/bin/env bash
# pelox.exe in the notification area under Wine: the zip unpacked, run in Wine's virtual desktop
# (Wine's X11 driver on a private Xvfb display, in a Wine prefix of its own, so the stage's prefix
# keeps its null driver), whose taskbar has a system tray; the emulator serves COM1 and fakewinamp
# opens Winamp's window. Checked:
#   - pelox.exe --hidden shows no window, and its icon (Pelox's green LCD) is in the tray;
#   - a click on the icon shows the window;
#   - a second pelox.exe prints "pelox: already running; its window is shown" and ends with 0.
# The desktop is saved as WORKDIR/desktop-hidden.png and desktop-shown.png.
#   pelox-tray.sh EMULATOR WORKDIR ZIP FAKEWINAMP WINE
set -euo pipefail
emulator=$1 work=$2 zip=$3 fakewinamp=$4 wine=$5
here=$(dirname "${BASH_SOURCE[0]}")
harness_name=pelox-tray
. "$here/../../tools/lib/harness.sh"
. "$here/fakewinamp-winamp.sh"
. "$here/../../cmake/wine-desktop.sh"
in_xvfb PELOX_TRAY_IN_XVFB "-screen 0 800x500x24" "$0" "$@"

fail() {
    echo "pelox-tray: FAILED: $*" >&2
    failed=1
}
failed=0

rm -rf "$work"
mkdir -p "$work/unpacked" "$work/run"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
app=$(find "$work/unpacked" -name pelox.exe -printf '%h\n' | head -1)
[ -n "$app" ] || { say "no pelox.exe in $zip"; exit 1; }
link=$work/com1.link
unset WINEPATH
# A virtual desktop of 700 x 400 (its taskbar, with the tray, along the bottom), COM1 on the link.
wine_desktop_prefix "$work/prefix" "$work" 700x400 "
[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]
\"COM1\"=\"$link\""

emulator_start 5 "$emulator" "$link" "$work/emulator.out" --headless --exit-after 120000
"$wine" "$fakewinamp" exit-after 120000 "${fakewinamp_winamp[@]}" >"$work/fakewinamp.out" 2>&1 &
track $!
printf '[General]\nLanguage=fr\n' >"$work/run/PELOX.INI"

# Whether Pelox's main window is mapped on the desktop.
pelox_window_shown() {
    xwininfo -root -tree | grep -q '"Qt - Winamp T.l.co Infrarouge + LCD'
}
# The count of Pelox's icon colour (#b4d85a, within a few steps) in the tray's corner of the
# desktop saved in $1 (the bottom right 40 x 24).
icon_pixels() {
    convert "$1" -gravity southeast -crop 40x24+0+0 +repage -fuzz 6% -fill black \
        +opaque '#b4d85a' -fill white -opaque '#b4d85a' -format '%[fx:int(mean*w*h)]' info:
}

(cd "$work/run" && exec "$wine" "$app/pelox.exe" --hidden) >"$work/pelox.out" 2>&1 &
pelox_pid=$!
track "$pelox_pid"
wait_for 60 wine_desktop_window >/dev/null || { say "no Wine desktop window"; exit 1; }
sleep 10 # Wine starts Qt and Pelox finds the player and the port
kill -0 "$pelox_pid" 2>/dev/null || { say "pelox.exe ended:"; cat "$work/pelox.out" >&2; exit 1; }
desktop=$(wine_desktop_window)
import -window "$desktop" "$work/desktop-hidden.png"
pelox_window_shown && fail "--hidden: Pelox's window is on the desktop"
pixels=$(icon_pixels "$work/desktop-hidden.png")
[ "$pixels" -ge 20 ] || fail "no Pelox icon in the tray (only $pixels pixels of its colour)"

# A click on the icon: its pixels' centre, in the desktop's coordinates.
eval "$(xdotool getwindowgeometry --shell "$desktop")"
xdotool mousemove $((X + WIDTH - 10)) $((Y + HEIGHT - 11)) click 1
wait_for 10 pelox_window_shown || fail "a click on the icon did not show Pelox's window"
import -window "$desktop" "$work/desktop-shown.png"

(cd "$work/run" && timeout 60 "$wine" "$app/pelox.exe") >"$work/second.out" 2>&1 ||
    fail "the second pelox.exe ended with status $?"
grep -qxF 'pelox: already running; its window is shown' <(tr -d '\r' <"$work/second.out") ||
    fail "the second pelox.exe printed: $(cat "$work/second.out")"
kill -0 "$pelox_pid" 2>/dev/null || fail "the first pelox.exe ended"

[ "$failed" -eq 0 ] || { echo "pelox-tray: logs in $work" >&2; exit 1; }
echo "pelox-tray: the icon in Wine's tray ($pixels pixels), shown on a click, one Pelox"
