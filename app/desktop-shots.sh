#!/usr/bin/env bash
# Pelox on a desktop under Xvfb, grabbed for the user guide: its tray icon's menu (in English
# and in French) in an XEmbed system tray (trayer), opened with a right click on the icon, the
# About box chosen from it, and the fatal message of a port that does not exist, with its details
# and buttons.
#   app/desktop-shots.sh BUILD_DIR [OUT_DIR]
set -euo pipefail
bin=$(cd "${1:?build directory}" && pwd)/bin
out=$(mkdir -p "${2:-$(dirname "$0")/../docs}" && cd "${2:-$(dirname "$0")/../docs}" && pwd)

harness_name=desktop-shots
. "$(dirname "${BASH_SOURCE[0]}")/../tools/lib/harness.sh"
in_xvfb PELOX_DESKTOP_SHOTS_IN_XVFB "-screen 0 800x600x24" "$0" "$@"

work=$(mktemp -d)
at_exit rm -rf "$work"
export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config
unset XDG_CURRENT_DESKTOP

# The tray along the top edge, at the right.
trayer --edge top --align right --widthtype request --height 28 --transparent false \
    --tint 0x30343c --SetDockType true --SetPartialStrut true >"$work/trayer.log" 2>&1 &
track $!
# trayer's panel: the window the icons dock in.
tray_panel() { xdotool search --onlyvisible --classname '^panel$' 2>/dev/null | head -n1; }
wait_for 10 tray_panel >/dev/null || { say "no tray"; exit 1; }

# The id of the first viewable top-level window whose class is $1 (and name $2, if given).
viewable_window() {
    local id
    for id in $(xdotool search --onlyvisible --class "$1" 2>/dev/null); do
        [ -z "${2:-}" ] || [ "$(xdotool getwindowname "$id")" = "$2" ] || continue
        echo "$id"
        return 0
    done
    return 1
}

bus_start
emulator_start 5 "$bin/pelox-emulator" "$work/link" "$work/emulator.log" --headless
"$bin/pelox-testplayer" --name pelox_desktop_shots --status Playing 2>"$work/player.err" &
track $!
wait_for_bus_name 10 org.mpris.MediaPlayer2.pelox_desktop_shots || { say "no test player"; exit 1; }
printf '[Serial]\nPort=%s\n' "$work/link" >"$work/PELOX.INI"

# Pelox in the tray in language $1, its menu opened and grabbed into $2; with $3, About Pelox
# chosen from the menu and its box grabbed into $3.
tray_menu_shot() {
    local pid x y w h
    (cd "$work" && LANG=$1 LANGUAGE='' LC_ALL='' exec "$bin/pelox" --hidden) \
        >"$work/pelox-$1.log" 2>&1 &
    pid=$!
    track "$pid"
    sleep 3 # the icon docks and the first cycles fill its tool tip
    eval "$(xdotool getwindowgeometry --shell "$(tray_panel)")"
    x=$((X + WIDTH / 2)) y=$((Y + HEIGHT / 2)) # its one icon: Pelox's
    xdotool mousemove "$x" "$y" click 3
    sleep 1
    # The tray's corner of the screen: the icon and the menu below it.
    w=320 h=190
    import -window root -crop "${w}x${h}+$((800 - w))+0" +repage "$2"
    echo "desktop-shots: $2"
    if [ -n "${3:-}" ]; then
        xdotool key Down Down Down Return # the third entry: About Pelox
        wait_for 10 viewable_window pelox "${4:-About Pelox}" >/dev/null ||
            { say "no About box"; exit 1; }
        sleep 1
        import -window "$(viewable_window pelox "${4:-About Pelox}")" "$3"
        echo "desktop-shots: $3"
    fi
    xdotool key Escape
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    untrack "$pid"
}

tray_menu_shot en_US.UTF-8 "$out/pelox-tray-menu-en.png" "$out/pelox-about.png"
tray_menu_shot fr_FR.UTF-8 "$out/pelox-tray-menu-fr.png"

# The port message: a USB adapter that is not plugged in.
printf '[Serial]\nPort=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0\n' \
    >"$work/PELOX.INI"
(cd "$work" && LANG=en_US.UTF-8 LANGUAGE='' LC_ALL='' exec "$bin/pelox") \
    >"$work/pelox-fatal.log" 2>&1 &
pid=$!
track "$pid"
wait_for 10 viewable_window pelox Pelox >/dev/null || { say "no message box"; exit 1; }
sleep 1
import -window "$(viewable_window pelox Pelox)" "$out/pelox-fatal-port.png"
echo "desktop-shots: $out/pelox-fatal-port.png"
kill -TERM "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
untrack "$pid"

echo "desktop-shots: pelox's standard error:"
cat "$work"/pelox-*.log
