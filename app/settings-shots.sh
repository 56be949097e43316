#!/usr/bin/env bash
# The settings dialog under Xvfb, in English and in French, each grabbed into docs/: the
# emulator's port marked by Find the unit among the machine's ports, a held port and a port that
# does not open, and the players on a private session bus (two test players).
#   app/settings-shots.sh BUILD_DIR [OUT_DIR]
set -euo pipefail
bin=$(cd "${1:?build directory}" && pwd)/bin
out=$(mkdir -p "${2:-$(dirname "$0")/../docs}" && cd "${2:-$(dirname "$0")/../docs}" && pwd)

harness_name=settings-shots
. "$(dirname "${BASH_SOURCE[0]}")/../tools/lib/harness.sh"
in_xvfb PELOX_SETTINGS_SHOTS_IN_XVFB "-screen 0 800x700x24" "$0" "$@"

work=$(mktemp -d)
at_exit rm -rf "$work"
bus_start
for name in vlc mpv; do
    "$bin/pelox-testplayer" --name "$name" --plain --log "$work/$name.log" 2>"$work/$name.err" &
    track $!
    wait_for_bus_name 10 "org.mpris.MediaPlayer2.$name" || { say "no test player $name"; exit 1; }
done

# The tool lists the emulator's link, the ports named here (the first as the port in use) and a
# pseudo-terminal it holds itself.
shot() { # LANGUAGE FILE TITLE
    mkdir -p "$work/$1/pelox"
    printf '; my settings\n[General]\nLanguage=%s\n[Serial]\nPort=/dev/ttyS0\n[Linux]\nPlayer=vlc\n' \
        "$1" >"$work/$1/pelox/PELOX.INI"
    (cd "$work" && XDG_CONFIG_HOME="$work/$1" LANG=C.UTF-8 exec "$bin/pelox-settings-shot" /dev/ttyS0 \
        /dev/ttyS1 "$work/no-such-port") >"$work/shot-$1.log" 2>&1 &
    local pid=$!
    track "$pid"
    wait_for 30 grep -qx ready "$work/shot-$1.log" || { say "no dialog ($1)"; cat "$work/shot-$1.log"; exit 1; }
    sleep 1
    local id
    id=$(xwininfo -root -tree | sed -n "s/^ *\(0x[0-9a-f]*\) \"$3\".*/\1/p" | head -n1)
    [ -n "$id" ] || { say "no window \"$3\" to grab"; exit 1; }
    import -window "$id" "$2"
    echo "settings-shots: $2"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    untrack "$pid"
}
shot en "$out/pelox-settings-en.png" "Pelox settings"
shot fr "$out/pelox-settings-fr.png" "Réglages de Pelox"
