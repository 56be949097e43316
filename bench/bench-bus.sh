#!/usr/bin/env bash
# The D-Bus side under stress: runs pelox (offscreen) against the headless display unit emulator
# and the stand-in player on a private session bus at a fixed address, in two scenarios.
#   flood:   the player sends PropertiesChanged signals listing Metadata as invalidated, RATE a
#            second for FLOOD_S seconds. Prints pelox's resident memory before, at its peak
#            during and after the flood (bound: 40 MB), its CPU during the flood, and whether a
#            Next press made 1 s after the flood reaches the player, and how fast.
#   restart: the bus daemon is killed and started again at the same address, the player comes
#            back on it; then ten Next presses, one a second. Prints how many reach the new
#            player, the time from the restart to the first, and what pelox said on stderr.
#   bench/bench-bus.sh [BUILD_DIR] [flood|restart|both]      (run by ./dev bench)
#   BUS_FLOOD_RATE  signals a second (default 10000); BUS_FLOOD_S  seconds (default 30)
#   BUS_PELOX       the pelox program to measure (default BUILD_DIR/bin/pelox), e.g. an older
#                   build for a before/after comparison
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
harness_name=bench-bus
. "$top/tools/lib/harness.sh"
build=$(cd "${1:-$top/build}" && pwd)
which=${2:-both}
rate=${BUS_FLOOD_RATE:-10000}
flood_s=${BUS_FLOOD_S:-30}
bin=$build/bin
pelox_program=${BUS_PELOX:-$bin/pelox}
for program in "$pelox_program" "$bin/pelox-emulator" "$bin/pelox-testplayer"; do
    [ -x "$program" ] || { say "$program is missing (./dev build)"; exit 1; }
done

readonly NextKey=0x02730C00
scratch=$(mktemp -d /tmp/pelox-bench-bus.XXXXXX)
at_exit rm -rf "$scratch"

now_ms() { date +%s%3N; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
nexts() { grep -c '^Player.Next' "$1" 2>/dev/null || true; }

start_player() { # log file, extra arguments...
    local log=$1
    shift
    "$bin/pelox-testplayer" --name "$player" --status Paused --log "$log" "$@" \
        2>>"$scratch/player.err" &
    player_pid=$!
    track "$player_pid"
    wait_for_bus_name 10 "org.mpris.MediaPlayer2.$player" || { say "no test player"; exit 1; }
}
start_emulator() { # script
    emulator_start 10 "$bin/pelox-emulator" "$scratch/unit" "$scratch/emulator.log" --headless \
        --exit-after 600000 --commands "$1"
}
start_pelox() {
    printf '[Serial]\nPort=%s\n[Linux]\nPlayer=%s\n' "$scratch/unit" "$player" >"$scratch/PELOX.INI"
    (cd "$scratch" && QT_QPA_PLATFORM=offscreen exec "$pelox_program" 2>"$scratch/pelox.err") &
    pelox=$!
    track "$pelox"
    sleep 2
    kill -0 "$pelox" 2>/dev/null || { say "pelox did not start:"; cat "$scratch/pelox.err" >&2; exit 1; }
}
stop_all() {
    stop_tracked
    emulator_pid=""
}

flood() {
    local after_ms=4000 t_player t_emulator press_at
    player=pelox_bench_flood_$$
    bus_start
    t_player=$(now_ms)
    start_player "$scratch/flood.log" --flood-invalidated "$rate" --flood-after "$after_ms" \
        --flood-for $((flood_s * 1000))
    local flood_start=$((t_player + after_ms)) flood_end=$((t_player + after_ms + flood_s * 1000))
    t_emulator=$(now_ms)
    press_at=$((flood_end + 1000 - t_emulator))
    start_emulator "at $press_at hold $NextKey 1"
    start_pelox
    while (($(now_ms) < flood_start)); do sleep 0.05; done
    local rss_before peak ticks_before ticks_after hz
    rss_before=$(rss_kb "$pelox")
    peak=$rss_before
    ticks_before=$(cpu_ticks "$pelox")
    while (($(now_ms) < flood_end)); do
        local r
        r=$(rss_kb "$pelox")
        ((r > peak)) && peak=$r
        sleep 0.25
    done
    ticks_after=$(cpu_ticks "$pelox")
    hz=$(getconf CLK_TCK)
    local nexts_before reached=no t_press=$((t_emulator + press_at)) latency=
    nexts_before=$(nexts "$scratch/flood.log")
    while (($(now_ms) < t_press + 10000)); do
        if (($(now_ms) >= t_press)) && (($(nexts "$scratch/flood.log") > nexts_before)); then
            reached=yes latency=$(($(now_ms) - t_press))
            break
        fi
        sleep 0.02
    done
    local rss_after notifier
    rss_after=$(rss_kb "$pelox")
    notifier=$(grep -c 'QSocketNotifier' "$scratch/pelox.err" || true)
    echo "bench-bus: flood of $rate invalidations a second for $flood_s s ($pelox_program)"
    echo "bench-bus:   pelox RSS            $(mb "$rss_before") before, $(mb "$peak") peak, $(mb "$rss_after") after (bound 40 MB)"
    awk -v t=$((ticks_after - ticks_before)) -v hz="$hz" -v s="$flood_s" \
        'BEGIN { printf "bench-bus:   pelox CPU            %.1f %% of a core during the flood\n", 100 * t / hz / s }'
    if [ "$reached" = yes ]; then
        echo "bench-bus:   press 1 s after      reached the player ${latency} ms after the press"
    else
        echo "bench-bus:   press 1 s after      did not reach the player within 10 s"
    fi
    echo "bench-bus:   stderr               $notifier QSocketNotifier lines"
    stop_all
    [ "$reached" = yes ] && ((peak <= 40960))
}

restart() {
    local t_emulator script="" k first=
    player=pelox_bench_restart_$$
    bus_start "unix:path=$scratch/bus"
    start_player "$scratch/restart-0.log"
    t_emulator=$(now_ms)
    # The restart comes 5 s after the emulator's start; a press a second from 6 s to 15 s.
    for k in $(seq 6 15); do script+="at $((k * 1000)) hold $NextKey 1;"; done
    start_emulator "$script"
    start_pelox
    while (($(now_ms) < t_emulator + 5000)); do sleep 0.05; done
    { kill -KILL "$player_pid" && wait "$player_pid"; } 2>/dev/null || true
    untrack "$player_pid"
    local t_restart
    t_restart=$(now_ms)
    bus_restart
    start_player "$scratch/restart-1.log"
    while (($(now_ms) < t_emulator + 17000)); do
        if [ -z "$first" ] && (($(nexts "$scratch/restart-1.log") > 0)); then
            first=$(($(now_ms) - t_restart))
        fi
        sleep 0.02
    done
    local reached gone back
    reached=$(nexts "$scratch/restart-1.log")
    gone=$(grep -ci 'session bus.*gone\|lost the d-bus' "$scratch/pelox.err" || true)
    back=$(grep -ci 'session bus is back' "$scratch/pelox.err" || true)
    echo "bench-bus: session bus restart ($pelox_program)"
    echo "bench-bus:   presses after it     $reached of 10 reached the player on the new bus"
    echo "bench-bus:   first one            ${first:-none} ${first:+ms after the restart}"
    echo "bench-bus:   stderr               $gone 'gone' lines, $back 'back' lines"
    grep -i "bus" "$scratch/pelox.err" | sed "s/^/bench-bus:     | /" | head -5 || true
    stop_all
    [ "$reached" -ge 8 ]
}

status=0
case $which in
flood) flood || status=1 ;;
restart) restart || status=1 ;;
both)
    flood || status=1
    restart || status=1
    ;;
*) echo "bench-bus: flood, restart or both, not $which" >&2; exit 2 ;;
esac
exit $status
