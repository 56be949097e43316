#!/usr/bin/env bash
# Pelox in English under Xvfb, through three states, each grabbed: waiting for a player
# (pelox --wait-for-player started first), playing a FLAC file from the test player, and a unit
# that has stopped answering. The test player plays a FLAC file, an Ogg Vorbis file (both made
# with sox) and a stream URL, publishing none of their figures; the LCD's stream line for each
# is printed from the emulator's frame log.
#   app/window-shots.sh BUILD_DIR [OUT_DIR]
set -euo pipefail
bin=$(cd "${1:?build directory}" && pwd)/bin
out=$(mkdir -p "${2:-$(dirname "$0")/../docs}" && cd "${2:-$(dirname "$0")/../docs}" && pwd)

harness_name=window-shots
. "$(dirname "${BASH_SOURCE[0]}")/../tools/lib/harness.sh"
in_xvfb PELOX_WINDOW_SHOTS_IN_XVFB "-screen 0 1024x768x24" "$0" "$@"

work=$(mktemp -d)
at_exit rm -rf "$work"
sox -n -r 44100 -c 2 "$work/tone.flac" synth 30 sine 440
sox -n -r 22050 -c 1 "$work/tone.ogg" synth 30 sine 440

# The visible window of the program named pelox, grabbed into $1.
grab_pelox() {
    local id
    id=$(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*("pelox" "[^"]*").*/\1/p' |
        while read -r id; do
            xwininfo -id "$id" | grep -q 'Map State: IsViewable' && echo "$id"
        done | head -n1)
    [ -n "$id" ] || { say "no Pelox window to grab for $1"; return 0; }
    import -window "$id" "$1"
    echo "window-shots: $1"
}

bus_start
# 0x02730C00 is the next-track key: the Ogg file at 9 s, the stream at 12 s; the unit falls
# silent at 14 s.
emulator_start 5 "$bin/pelox-emulator" "$work/link" "$work/emulator.log" --headless --log \
    --commands "at 9000 hold 0x02730C00 1; at 12000 hold 0x02730C00 1; at 14000 silent on
                at 24000 quit"
printf '[Serial]\nPort=%s\n[Linux]\nPlayer=pelox_window_shots\n' "$work/link" >"$work/PELOX.INI"
(cd "$work" && LANG=en_US.UTF-8 LANGUAGE='' LC_ALL='' exec "$bin/pelox" --wait-for-player) \
    >"$work/pelox.log" 2>&1 &
track $!
sleep 2
grab_pelox "$out/pelox-window-en-waiting.png"

"$bin/pelox-testplayer" --name pelox_window_shots --plain --log "$work/player.log" \
    --url "$work/tone.flac" --url "$work/tone.ogg" --url http://radio.example/live \
    2>"$work/player.err" &
track $!
wait_for_bus_name 10 org.mpris.MediaPlayer2.pelox_window_shots || { say "no test player"; exit 1; }
sleep 4
grab_pelox "$out/pelox-window-en.png"
sleep 15 # the unit is silent from 14 s on
grab_pelox "$out/pelox-window-en-silent.png"
wait "$emulator_pid" || true
untrack "$emulator_pid"

echo "window-shots: pelox's standard error:"
cat "$work/pelox.log"
# A 'T' frame: 01, length, 'T', font, row, column, the text, the checksum. Text row 3 at column
# 0 is the stream line: in full on a new track, then its bit rate alone.
echo "window-shots: the LCD's stream lines in full (FLAC, Ogg Vorbis, the stream):"
sed -n "s/.* 'T' \(01 [0-9A-F][0-9A-F] 54 00 03 00 .*\) -> .*/\1/p" "$work/emulator.log" |
    while read -r -a bytes; do
        [ "${#bytes[@]}" -gt 12 ] || continue
        text=""
        for hex in "${bytes[@]:6:${#bytes[@]}-7}"; do
            text+=$(printf "\\x$hex")
        done
        echo "  \"$text\""
    done | uniq
