#!/usr/bin/env bash
# Unplug and replug soak: runs pelox (offscreen) against the headless display unit emulator and the
# stand-in player on a private session bus, then for N rounds stops the emulator (its link
# disappears and the line hangs up, as when a USB adapter is pulled), waits, and starts a new
# emulator on the same link. While plugged in, the emulator injects line faults (lost, late and
# wrong acknowledgements and lost reply bytes, each with probability SOAK_FAULT; on the way to the
# unit, bytes lost and bytes with a bit flipped, each with probability SOAK_FAULT_IN). A round is
# recovered when the new emulator receives a frame while it is plugged in; its recovery time is
# the time of that first frame after the emulator started (it makes its link at once). At the end
# it prints the rounds recovered, the worst and median recovery times, the frames and
# unacknowledged frames all emulators saw, pelox's open descriptors before the first and after the
# last round, and pelox's CPU time during the outages (noticing the loss included) and once it is
# only waiting for the unit.
#   bench/soak.sh [BUILD_DIR] [ROUNDS]      (./dev soak [ROUNDS])
#   SOAK_UP_S, SOAK_DOWN_S  seconds plugged in / unplugged per round (default 2 and 1)
#   SOAK_FAULT              fault probability for each kind (default 0.05)
#   SOAK_FAULT_IN           per byte towards the unit, for each kind (default 0.01)
#   SOAK_IDLE_S             seconds of the final unplugged CPU measurement (default 10)
#   SOAK_BUS_ROUND          the round in which the session bus is restarted (default the middle
#                           one, 0: none): its daemon killed and started again at the same address,
#                           the player back on it, three Next presses a second apart, plugged
#                           in 2 s longer, each held for four polls as line faults lose replies; one at least must reach
#                           the new player
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
rounds=${2:-100}
up_s=${SOAK_UP_S:-2}
down_s=${SOAK_DOWN_S:-1}
fault=${SOAK_FAULT:-0.05}
fault_in=${SOAK_FAULT_IN:-0.01}
idle_s=${SOAK_IDLE_S:-10}
bus_round=${SOAK_BUS_ROUND:-$(((rounds + 1) / 2))}
bin=$build/bin
harness_name=soak
. "$top/tools/lib/harness.sh"
for program in pelox pelox-emulator pelox-testplayer; do
    [ -x "$bin/$program" ] || { echo "soak: $bin/$program is missing (./dev build)" >&2; exit 1; }
done

scratch=$(mktemp -d /tmp/pelox-soak.XXXXXX)
at_exit rm -rf "$scratch"
link=$scratch/unit

bus_start "unix:path=$scratch/bus"
player=pelox_soak_$$
start_player() { # call log
    "$bin/pelox-testplayer" --name "$player" --log "$1" 2>>"$scratch/player.err" &
    player_pid=$!
    track "$player_pid"
    wait_for_bus_name 10 "org.mpris.MediaPlayer2.$player" || { say "no test player"; exit 1; }
}
start_player "$scratch/player.log"

# One emulator: a fresh unit on the link, its frame log printed when it is stopped.
start_emulator() { # log file, extra arguments...
    local log=$1
    shift
    emulator_start 10 "$bin/pelox-emulator" "$link" "$log" --headless --exit-after 3600000 --log \
        --seed "$RANDOM" --lost "$fault" --late "$fault" --wrong "$fault" --lost-bytes "$fault" \
        --lost-in "$fault_in" --flipped-in "$fault_in" "$@"
}
# The bus restart round: a new daemon at the same address, the player back on it, and presses of
# Next while the unit is plugged in, which must reach the new player.
bus_presses=none
restart_bus() {
    bus_restart
    { kill -KILL "$player_pid" && wait "$player_pid"; } 2>/dev/null || true
    untrack "$player_pid"
    start_player "$scratch/player-bus.log"
}
stop_emulator() { emulator_stop; }
# "frames F, not acknowledged U, ..." and "bytes on the way in: lost L, flipped B" of a log, as
# "F U L B".
counts_of() {
    sed -n -e 's/^frames \([0-9]*\), not acknowledged \([0-9]*\),.*/\1 \2/p' \
        -e 's/^bytes on the way in: lost \([0-9]*\), flipped \([0-9]*\)$/\1 \2/p' "$1" | paste -sd' '
}
# Time of the log's first frame in ms, empty when none came.
first_frame_ms() { awk '/^#1 / { print $2; exit }' "$1"; }
descriptors() { find "/proc/$1/fd" -mindepth 1 -maxdepth 1 | wc -l; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

start_emulator "$scratch/emulator-0.log"
printf '[Serial]\nPort=%s\n[Linux]\nPlayer=%s\n' "$link" "$player" >"$scratch/PELOX.INI"
(cd "$scratch" && QT_QPA_PLATFORM=offscreen exec "$bin/pelox" 2>"$scratch/pelox.err") &
pelox=$!
track "$pelox"
sleep "$up_s"
kill -0 "$pelox" 2>/dev/null || { echo "soak: pelox did not start:" >&2; cat "$scratch/pelox.err" >&2; exit 1; }
fds_before=$(descriptors "$pelox")
clock_ticks=$(getconf CLK_TCK)

recovered=0 frames=0 unacked=0 lost_in=0 flipped_in=0 down_ticks=0
recoveries=()
# Reads the stopped emulator's log: its counts, and for a replugged one its first frame.
account() { # log file, round (0: the first emulator, not a recovery)
    local f u l b first
    read -r f u l b <<<"$(counts_of "$1")"
    frames=$((frames + ${f:-0})) unacked=$((unacked + ${u:-0}))
    lost_in=$((lost_in + ${l:-0})) flipped_in=$((flipped_in + ${b:-0}))
    [ "$2" -eq 0 ] && return 0
    first=$(first_frame_ms "$1")
    if [ -n "$first" ]; then
        recovered=$((recovered + 1))
        recoveries+=("$first")
    else
        echo "soak: round $2: the new emulator received no frame in ${up_s} s" >&2
    fi
}

for ((round = 1; round <= rounds; round++)); do
    stop_emulator
    account "$scratch/emulator-$((round - 1)).log" $((round - 1))
    ticks=$(cpu_ticks "$pelox")
    sleep "$down_s"
    down_ticks=$((down_ticks + $(cpu_ticks "$pelox") - ticks))
    if ((round == bus_round)); then
        restart_bus
        start_emulator "$scratch/emulator-$round.log" \
            --commands "at 1000 hold 0x02730C00 4; at 2000 hold 0x02730C00 4; at 3000 hold 0x02730C00 4"
        sleep 2 # this round stays plugged in for its presses, a second apart
    else
        start_emulator "$scratch/emulator-$round.log"
    fi
    sleep "$up_s"
    ((round == bus_round)) && bus_presses=$(grep -c '^Player.Next' "$scratch/player-bus.log" || true)
    kill -0 "$pelox" 2>/dev/null || { echo "soak: pelox ended in round $round" >&2; break; }
    ((round % 10 == 0)) && echo "soak: $round rounds done"
done
fds_after=$(descriptors "$pelox")
stop_emulator
account "$scratch/emulator-$rounds.log" "$rounds"
# Unplugged for good: the cost of waiting, once the loss has been noticed and shown.
sleep 1
ticks=$(cpu_ticks "$pelox")
sleep "$idle_s"
idle_ticks=$(($(cpu_ticks "$pelox") - ticks))

lost_lines=$(grep -c 'lost the display unit' "$scratch/pelox.err" || true)
back_lines=$(grep -c 'display unit is back' "$scratch/pelox.err" || true)
stats=$(printf '%s\n' "${recoveries[@]}" | sort -n | awk '
    { t[NR] = $1 } END { if (NR) printf "%.0f ms (best %.0f ms, median %.0f ms)", t[NR], t[1], t[int((NR + 1) / 2)]; else print "none" }')
cpu=$(awk -v t="$down_ticks" -v hz="$clock_ticks" -v s="$down_s" -v n="$rounds" \
    'BEGIN { printf "%.2f %% of a core (%d ticks of 1/%d s in %.0f s)", 100 * t / hz / (s * n), t, hz, s * n }')
idle=$(awk -v t="$idle_ticks" -v hz="$clock_ticks" -v s="$idle_s" \
    'BEGIN { printf "%.2f %% of a core (%d ticks of 1/%d s in %d s)", 100 * t / hz / s, t, hz, s }')
echo "soak: rounds recovered        $recovered/$rounds"
echo "soak: worst recovery time     $stats (link made -> first frame on it)"
echo "soak: frames                  $frames, not acknowledged $unacked (faults at $fault each kind)"
echo "soak: bytes towards the unit  $lost_in lost, $flipped_in flipped (at $fault_in each kind)"
echo "soak: pelox descriptors       $fds_before before, $fds_after after"
echo "soak: pelox CPU in outages    $cpu, each from the moment of unplugging"
echo "soak: pelox CPU unplugged     $idle, from 1 s after the last unplugging"
echo "soak: pelox stderr            $lost_lines 'lost' lines, $back_lines 'back' lines"
bus_lost=$(grep -c 'lost the D-Bus session bus' "$scratch/pelox.err" || true)
bus_back=$(grep -c 'D-Bus session bus is back' "$scratch/pelox.err" || true)
if ((bus_round > 0 && bus_round <= rounds)); then
    echo "soak: bus restart round $bus_round    $bus_presses of 3 presses reached the player on the new bus; $bus_lost 'lost' line, $bus_back 'back' line"
fi
bus_ok=true
if ((bus_round > 0 && bus_round <= rounds)); then
    [ "$bus_presses" != none ] && ((bus_presses > 0 && bus_lost == 1 && bus_back == 1)) || bus_ok=false
fi
[ "$recovered" -eq "$rounds" ] && [ "$fds_before" -eq "$fds_after" ] && $bus_ok
