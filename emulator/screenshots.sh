#!/usr/bin/env bash
# Takes the emulator's screenshots for the documents under Xvfb: the window showing a player screen
# and the analog clock, painted by real frames. When Pelox and the test player are built, Pelox
# itself paints them (a private session bus, the test player, a PELOX.INI pointing at the
# emulator's link; the script presses the analog clock key), and more follow: the line controls
# with a 16 ms reply latency; a code typed into the "Any code" field and held, with Pelox's window
# showing it in its status line; the Media Player mode just after a volume key, driving a second
# test player ([Linux] MediaPlayer=), whose call log is printed. Otherwise pelox-emulator-screens
# paints sample screens through DisplayUnit.
#   emulator/screenshots.sh BUILD_DIR [OUT_DIR]
set -euo pipefail
bin=$(cd "${1:?build directory}" && pwd)/bin
out=$(mkdir -p "${2:-$(dirname "$0")/../docs}" && cd "${2:-$(dirname "$0")/../docs}" && pwd)

harness_name=screenshots
. "$(dirname "${BASH_SOURCE[0]}")/../tools/lib/harness.sh"
in_xvfb PELOX_SHOTS_IN_XVFB "-screen 0 1280x1024x24" "$0" "$@"

work=$(mktemp -d)
at_exit rm -rf "$work"

if [ -x "$bin/pelox" ] && [ -x "$bin/pelox-testplayer" ]; then
    bus_start
    "$bin/pelox-testplayer" --name pelox_shots --log "$work/player.log" 2>"$work/player.err" &
    track $!
    # A second player, driven in the Media Player mode ([Linux] MediaPlayer=).
    "$bin/pelox-testplayer" --name pelox_shots_mp --log "$work/media-player.log" \
        2>"$work/media-player.err" &
    track $!
    for player in pelox_shots pelox_shots_mp; do
        wait_for_bus_name 10 "org.mpris.MediaPlayer2.$player" || { say "no test player $player"; exit 1; }
    done
    # Winamp mode paints the player screen from the start; 0x03000000 asks for the analog clock,
    # 0x02700000 for the player screen again; 0x800F0420 is a code of no row of the key table;
    # 0x03900000 asks for the Media Player mode, 0x02018400 is volume down.
    emulator_start 5 "$bin/pelox-emulator" "$work/link" "$work/emulator.log" --commands "
        at 5000 grab $out/emulator-player.png
        at 5200 hold 0x03000000 1
        at 9000 grab $out/emulator-clock.png
        at 9200 hold 0x02700000 1
        at 9300 reply-latency 16
        at 12000 grab $out/emulator-line.png
        at 12100 reply-latency 0
        at 12500 type 0x800F0420
        at 14000 grab $out/emulator-any-code.png
        at 16000 release
        at 16200 hold 0x03900000 1
        at 18100 hold 0x02018400 1
        at 19000 grab $out/emulator-media-player-volume.png
        at 19200 quit"
    printf '[Serial]\nPort=%s\n[Linux]\nPlayer=pelox_shots\nMediaPlayer=pelox_shots_mp\n' \
        "$work/link" >"$work/PELOX.INI"
    (cd "$work" && exec "$bin/pelox") >"$work/pelox.log" 2>&1 &
    track $!
    # Pelox's window while the typed code is held: the status line ends in ir=800F0420.
    wait_for 15 test -e "$out/emulator-any-code.png" || true
    pelox_window=$(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*("pelox" "[^"]*").*/\1/p' |
        while read -r id; do
            xwininfo -id "$id" | grep -q 'Map State: IsViewable' && echo "$id"
        done | head -n1)
    if [ -n "$pelox_window" ]; then
        import -window "$pelox_window" "$out/pelox-any-code.png"
    else
        echo "screenshots: no Pelox window to grab" >&2
    fi
    wait "$emulator_pid"
    untrack "$emulator_pid"
    echo "screenshots by Pelox: $out/emulator-player.png $out/emulator-clock.png" \
        "$out/emulator-line.png $out/emulator-any-code.png $out/pelox-any-code.png" \
        "$out/emulator-media-player-volume.png"
    echo "the second test player's call log (the reads every 5 s, then the volume key's call):"
    cat "$work/media-player.log"
    exit 0
fi

shoot() {
    local screen=$1 file=$2
    emulator_start 5 "$bin/pelox-emulator" "$work/link" "$work/emulator.log" \
        --commands "at 1500 grab $file; at 1700 quit"
    "$bin/pelox-emulator-screens" "$work/link" "$screen"
    wait "$emulator_pid"
    untrack "$emulator_pid"
}
shoot player "$out/emulator-player.png"
shoot clock "$out/emulator-clock.png"
echo "sample screenshots: $out/emulator-player.png $out/emulator-clock.png"
