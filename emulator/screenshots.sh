#!/usr/bin/env bash
# Takes the emulator's screenshots for the README under Xvfb: the window showing a player screen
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

if [ -z "${PELOX_SHOTS_IN_XVFB:-}" ]; then
    export PELOX_SHOTS_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

wait_for_link() {
    for _ in $(seq 250); do [ -e "$work/link" ] && return 0; sleep 0.02; done
    echo "screenshots: no link from the emulator" >&2
    cat "$work/emulator.log" >&2
    return 1
}

if [ -x "$bin/pelox" ] && [ -x "$bin/pelox-testplayer" ]; then
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
    export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
    bus_pid=$(sed -n 2p <<<"$bus")
    "$bin/pelox-testplayer" --name pelox_shots --log "$work/player.log" 2>"$work/player.err" &
    pids+=($!)
    # A second player, driven in the Media Player mode ([Linux] MediaPlayer=).
    "$bin/pelox-testplayer" --name pelox_shots_mp --log "$work/media-player.log" \
        2>"$work/media-player.err" &
    pids+=($!)
    sleep 1
    # Winamp mode paints the player screen from the start; 0x03000000 asks for the analog clock,
    # 0x02700000 for the player screen again; 0x800F0420 is a code of no row of the key table;
    # 0x03900000 asks for the Media Player mode, 0x02018400 is volume down.
    "$bin/pelox-emulator" --link "$work/link" --commands "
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
        at 19200 quit" >"$work/emulator.log" 2>&1 &
    emulator=$!
    wait_for_link
    printf '[Serial]\nPort=%s\n[Linux]\nPlayer=pelox_shots\nMediaPlayer=pelox_shots_mp\n' \
        "$work/link" >"$work/PELOX.INI"
    (cd "$work" && exec "$bin/pelox") >"$work/pelox.log" 2>&1 &
    pids+=($!)
    # Pelox's window while the typed code is held: the status line ends in ir=800F0420.
    for _ in $(seq 300); do [ -e "$out/emulator-any-code.png" ] && break; sleep 0.05; done
    pelox_window=$(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*("pelox" "[^"]*").*/\1/p' |
        while read -r id; do
            xwininfo -id "$id" | grep -q 'Map State: IsViewable' && echo "$id"
        done | head -n1)
    if [ -n "$pelox_window" ]; then
        import -window "$pelox_window" "$out/pelox-any-code.png"
    else
        echo "screenshots: no Pelox window to grab" >&2
    fi
    wait "$emulator"
    echo "screenshots by Pelox: $out/emulator-player.png $out/emulator-clock.png" \
        "$out/emulator-line.png $out/emulator-any-code.png $out/pelox-any-code.png" \
        "$out/emulator-media-player-volume.png"
    echo "the second test player's call log (the reads every 5 s, then the volume key's call):"
    cat "$work/media-player.log"
    exit 0
fi

shoot() {
    local screen=$1 file=$2
    rm -f "$work/link"
    "$bin/pelox-emulator" --link "$work/link" \
        --commands "at 1500 grab $file; at 1700 quit" >"$work/emulator.log" 2>&1 &
    local pid=$!
    wait_for_link
    "$bin/pelox-emulator-screens" "$work/link" "$screen"
    wait "$pid"
}
shoot player "$out/emulator-player.png"
shoot clock "$out/emulator-clock.png"
echo "sample screenshots: $out/emulator-player.png $out/emulator-clock.png"
