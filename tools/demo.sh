#!/usr/bin/env bash
# The Pelox demo (`./dev demo`): the display unit emulator's window with its pseudo-terminal
# link, a media player on the session bus (a real MPRIS player already running, else
# pelox-testplayer), a PELOX.INI that points Pelox at both, written in a scratch directory, and
# Pelox itself started from there. With no display ($DISPLAY unset) everything runs under Xvfb,
# screenshots of both windows are saved, and the demo ends by itself. Everything the demo started
# is stopped when Pelox ends.
#
#   tools/demo.sh <build_dir>
#   PELOX_DEMO_SHOTS=<dir>     where the screenshots go (default <build_dir>/demo-screenshots)
#   PELOX_DEMO_TESTPLAYER=1    use the test player even when a real player is on the bus
#   PELOX_DEMO_SECONDS=<n>     under Xvfb, how long Pelox runs before the screenshots (default 6)
set -euo pipefail

build_dir=${1:?usage: tools/demo.sh <build_dir>}
build_dir=$(cd "$build_dir" && pwd)
bin=$build_dir/bin
shots=${PELOX_DEMO_SHOTS:-$build_dir/demo-screenshots}
seconds=${PELOX_DEMO_SECONDS:-6}
harness_name=demo
. "$(dirname "${BASH_SOURCE[0]}")/lib/harness.sh"

for program in pelox pelox-emulator pelox-testplayer; do
    if [ ! -x "$bin/$program" ]; then
        say "$bin/$program is missing; build first (./dev build)"
        exit 1
    fi
done

# No display: run this script again inside a virtual X server of its own. Two screens, so that
# the two windows (there is no window manager to place them) do not overlap: Pelox on screen 0,
# the emulator on screen 1.
if [ -z "${DISPLAY:-}" ] || [ -n "${PELOX_DEMO_IN_XVFB:-}" ]; then
    [ -n "${PELOX_DEMO_IN_XVFB:-}" ] || say "no display: running under Xvfb and saving screenshots to $shots"
    in_xvfb PELOX_DEMO_IN_XVFB "-screen 0 640x480x24 -screen 1 1280x800x24" "$0" "$build_dir"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelox-demo.XXXXXX")
at_exit rm -rf "$scratch"

# --- the session bus: the user's own when it answers, else a private one for the demo
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -z "$(bus_names)" ]; then
    bus_start
    say "started a private session bus"
fi

# --- the player: a real MPRIS player already on the bus, else the test player
player_setting=""
real_players=$(bus_names | grep '^org\.mpris\.MediaPlayer2\.' || true)
if [ -n "$real_players" ] && [ -z "${PELOX_DEMO_TESTPLAYER:-}" ]; then
    say "using the MPRIS player already on the bus: $(tr '\n' ' ' <<<"$real_players")"
else
    player_name=pelox_demo_$$
    "$bin/pelox-testplayer" --name "$player_name" --log "$scratch/player.log" \
        2>"$scratch/player.err" &
    track $!
    if ! wait_for_bus_name 10 "org.mpris.MediaPlayer2.$player_name"; then
        say "the test player did not come up:"; cat "$scratch/player.err" >&2
        exit 1
    fi
    player_setting="Player=$player_name"
    say "started the test player as org.mpris.MediaPlayer2.$player_name"
fi

# --- the display unit emulator (under Xvfb on the second screen)
emulator_display=$DISPLAY
# The emulator opens beside Pelox's window (at 10,10, about 540 wide): on a 1280 x 800 screen
# (Xvfb's second screen is one) both fit side by side; on a narrower one the emulator moves left
# as far as it must to stay within the screen.
emulator_place=(--position 570,10)
if [ -n "${PELOX_DEMO_IN_XVFB:-}" ]; then
    emulator_display=${DISPLAY%.*}.1
fi
link=$scratch/unit
DISPLAY=$emulator_display emulator_start 10 "$bin/pelox-emulator" "$link" "$scratch/emulator.log" \
    "${emulator_place[@]}"
say "emulator link: $link"

cat >"$scratch/PELOX.INI" <<EOF
[Serial]
Port=$link
[Linux]
$player_setting
EOF

# --- Pelox, from the scratch directory so it reads that PELOX.INI
(cd "$scratch" && exec "$bin/pelox") &
pelox_pid=$!
track "$pelox_pid"
say "Pelox is running (pid $pelox_pid)"

if [ -z "${PELOX_DEMO_IN_XVFB:-}" ]; then
    say "close the Pelox window to end the demo"
    wait "$pelox_pid" || true
    untrack "$pelox_pid"
    exit 0
fi

# --- under Xvfb: let Pelox paint a few cycles, save both windows, end the demo
# The largest viewable top-level window of an application, by its WM_CLASS.
window_of() {
    local display=$1 class=$2 id size best="" best_area=0
    while read -r id size; do
        xwininfo -display "$display" -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
        local w=${size%%x*} h=${size#*x}
        if ((w * h > best_area)); then
            best=$id best_area=$((w * h))
        fi
    done < <(xwininfo -display "$display" -root -children 2>/dev/null |
        sed -n "s/^ *\(0x[0-9a-f]*\) .*(\"$class\" \"[^\"]*\") *\([0-9]*x[0-9]*\)+.*/\1 \2/p")
    [ -n "$best" ] && echo "$best"
}

wait_for 15 window_of "$DISPLAY" pelox >/dev/null || { say "no Pelox window appeared"; exit 1; }
wait_for 15 window_of "$emulator_display" pelox-emulator >/dev/null ||
    { say "no emulator window appeared"; exit 1; }
sleep "$seconds"
if ! kill -0 "$pelox_pid" 2>/dev/null; then
    say "Pelox ended early"
    exit 1
fi
mkdir -p "$shots"
import -display "$DISPLAY" -window "$(window_of "$DISPLAY" pelox)" "$shots/demo-pelox.png"
import -display "$emulator_display" -window "$(window_of "$emulator_display" pelox-emulator)" \
    "$shots/demo-emulator.png"
say "screenshots: $shots/demo-pelox.png $shots/demo-emulator.png"
if [ -f "$scratch/player.log" ]; then
    say "the test player received $(wc -l <"$scratch/player.log") calls"
fi
stop_tracked
say "done"
