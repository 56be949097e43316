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
build=$(cd "${1:-$top/build}" && pwd)
which=${2:-both}
rate=${BUS_FLOOD_RATE:-10000}
flood_s=${BUS_FLOOD_S:-30}
bin=$build/bin
pelox_program=${BUS_PELOX:-$bin/pelox}
for program in "$pelox_program" "$bin/pelox-emulator" "$bin/pelox-testplayer"; do
    [ -x "$program" ] || { echo "bench-bus: $program is missing (./dev build)" >&2; exit 1; }
done
command -v dbus-daemon >/dev/null || { echo "bench-bus: dbus-daemon is missing (./dev deps)" >&2; exit 1; }

readonly NextKey=0x02730C00
scratch=$(mktemp -d /tmp/pelox-bench-bus.XXXXXX)
pids=()
bus_pid=
cleanup() {
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    [ -n "$bus_pid" ] && kill -TERM "$bus_pid" 2>/dev/null
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

wait_for() { # seconds, command...
    local tries=$(($1 * 50))
    shift
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.02
    done
    return 1
}
now_ms() { date +%s%3N; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
nexts() { grep -c '^Player.Next' "$1" 2>/dev/null || true; }

# The bus daemon at the scenario's fixed address; a restart keeps the address.
start_bus() { # address
    dbus-daemon --session --nofork --address="$1" --print-address=1 >"$scratch/bus.address" 2>/dev/null &
    bus_pid=$!
    wait_for 10 test -s "$scratch/bus.address" || { echo "bench-bus: no bus daemon" >&2; exit 1; }
    rm -f "$scratch/bus.address"
}
kill_bus() {
    kill -KILL "$bus_pid" 2>/dev/null || true
    wait "$bus_pid" 2>/dev/null || true
    bus_pid=
}
on_bus() {
    dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
        /org/freedesktop/DBus org.freedesktop.DBus.ListNames 2>/dev/null | grep -q "\"$1\""
}
start_player() { # log file, extra arguments...
    local log=$1
    shift
    "$bin/pelox-testplayer" --name "$player" --status Paused --log "$log" "$@" \
        2>>"$scratch/player.err" &
    player_pid=$!
    pids+=("$player_pid")
    wait_for 10 on_bus "org.mpris.MediaPlayer2.$player" || { echo "bench-bus: no test player" >&2; exit 1; }
}
start_emulator() { # script
    "$bin/pelox-emulator" --headless --link "$scratch/unit" --exit-after 600000 --commands "$1" \
        >"$scratch/emulator.log" 2>&1 &
    pids+=($!)
    wait_for 10 test -e "$scratch/unit" || { echo "bench-bus: the emulator made no link" >&2; exit 1; }
}
start_pelox() {
    printf '[Serial]\nPort=%s\n[Linux]\nPlayer=%s\n' "$scratch/unit" "$player" >"$scratch/PELOX.INI"
    (cd "$scratch" && QT_QPA_PLATFORM=offscreen exec "$pelox_program" 2>"$scratch/pelox.err") &
    pelox=$!
    pids+=("$pelox")
    sleep 2
    kill -0 "$pelox" 2>/dev/null || { echo "bench-bus: pelox did not start:" >&2; cat "$scratch/pelox.err" >&2; exit 1; }
}
stop_all() {
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    wait "${pids[@]}" 2>/dev/null || true
    pids=()
    kill_bus
    rm -f "$scratch/unit"
}

flood() {
    local address=unix:path=$scratch/bus-flood after_ms=4000 t_player t_emulator press_at
    export DBUS_SESSION_BUS_ADDRESS=$address
    player=pelox_bench_flood_$$
    start_bus "$address"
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
    local address=unix:path=$scratch/bus-restart t_emulator script="" k first=
    export DBUS_SESSION_BUS_ADDRESS=$address
    player=pelox_bench_restart_$$
    start_bus "$address"
    start_player "$scratch/restart-0.log"
    t_emulator=$(now_ms)
    # The restart comes 5 s after the emulator's start; a press a second from 6 s to 15 s.
    for k in $(seq 6 15); do script+="at $((k * 1000)) hold $NextKey 1;"; done
    start_emulator "$script"
    start_pelox
    while (($(now_ms) < t_emulator + 5000)); do sleep 0.05; done
    { kill -KILL "$player_pid" && wait "$player_pid"; } 2>/dev/null || true
    kill_bus
    local t_restart
    t_restart=$(now_ms)
    start_bus "$address"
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
