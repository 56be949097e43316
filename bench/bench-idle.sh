#!/usr/bin/env bash
# Idle cost of Pelox next to its peer, LCDproc, measured in the same run, with the key sampled
# between cycles (the default) and read once per cycle (KeySampleMs=0).
#
#   bench/bench-idle.sh [BUILD_DIR] [SECONDS] [RUNS]     (defaults: build, 30, 3)
#
# Each run starts the peer once: LCDd with its curses driver in a detached tmux session, with the
# lcdproc client painting its screens. Beside it, one setting after the other, it starts Pelox's
# side: a private dbus-daemon, pelox-testplayer (playing) on it, the headless display unit
# emulator, and pelox (offscreen, PELOX.INI naming the emulator's link and the test player, and
# for the second setting [Remote] KeySampleMs=0). After a warm-up of 5 s it samples every process
# for SECONDS: CPU time (sum of the threads' scheduler run time), context switches (voluntary and
# involuntary, all threads), RSS at the end; pelox's threads one by one (run time and switches
# from /proc/PID/task/TID, by thread name); the D-Bus calls pelox makes (a monitor on the bus, for
# up to 10 s after the CPU window, so the monitor does not weigh on it) and the calls the test
# player logged; the loop period (the emulator's frame log: the player screen sends its volume
# indicator once per cycle; the key is read more often, between cycles too). Then Pelox's side
# stops and the next setting starts beside the same peer, which is measured again in each window.
# It prints one table per setting: the ratios Pelox / peer first, then every figure, each as
# min / median / max over the runs; then pelox's threads per setting. Pelox's whole cost is
# pelox + the test player + dbus-daemon, everything that would not run without it. The test
# player's own idle cost is one timer at the end of a track.
set -euo pipefail

build=${1:-build}
seconds=${2:-30}
runs=${3:-3}
warmup=5
bin=$(cd "$build/bin" && pwd)
. "$(dirname "${BASH_SOURCE[0]}")/../tools/lib/harness.sh"
for tool in LCDd lcdproc tmux dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null || { echo "bench-idle: $tool is missing (./dev bench installs it)" >&2; exit 1; }
done
lcd_drivers=$(dirname "$(dpkg -L lcdproc 2>/dev/null | grep '/curses\.so$' | head -n1)")/

# The settings measured, each a name and the [Remote] lines of its PELOX.INI.
settings=(default sample-off)
declare -A setting_ini=([default]="" [sample-off]=$'[Remote]\nKeySampleMs=0\n')
declare -A setting_label=([default]="key sampling on (the default)" [sample-off]="KeySampleMs=0")
declare -A ratio_goal=([default]="<= 0.90" [sample-off]="<= 0.65")

scratch=$(mktemp -d /tmp/pelox-bench-idle.XXXXXX)
at_exit rm -rf "$scratch"
tmux_session=""
# Stops everything a run started: its processes and the peer's tmux session.
end_run() {
    stop_tracked
    [ -n "$tmux_session" ] && tmux kill-session -t "$tmux_session" 2>/dev/null || true
    tmux_session=""
}
at_exit end_run

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# CPU time in ns of a process: the scheduler's run time of each of its threads.
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'
}
# Context switches of a process over all its threads: both kinds, or only "voluntary" (it
# waited) or "nonvoluntary" (it was preempted, which a busy machine makes frequent).
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null | awk -v kind="${2:-(voluntary|nonvoluntary)}" \
        '$1 ~ "^" kind "_ctxt_switches:$" { s += $2 } END { printf "%d\n", s }'
}
rss_kb() { awk '/^VmRSS:/ { print $2 }' /proc/"$1"/status; }

# One line per thread of process $1: TID, name, run time in ns (schedstat: finer than the clock
# ticks of stat's utime and stime), voluntary switches (the thread waited, then woke) and
# involuntary ones (preempted). The main thread, the GUI thread, is named "GUI".
thread_sample() {
    local task tid name ns rest
    for task in /proc/"$1"/task/*; do
        tid=${task##*/}
        name=$(tr -c '[:alnum:]_.\n-' _ <"$task/comm" 2>/dev/null) || continue
        read -r ns rest <"$task/schedstat" 2>/dev/null || continue
        [ "$tid" = "$1" ] && name=GUI
        awk -v tid="$tid" -v name="$name" -v ns="$ns" '
            /^voluntary_ctxt_switches:/ { v = $2 } /^nonvoluntary_ctxt_switches:/ { n = $2 }
            END { print tid, name, ns, v, n }' "$task/status" 2>/dev/null || true
    done
}

bus_call() {
    DBUS_SESSION_BUS_ADDRESS=$bus_address dbus-send --session --print-reply=literal \
        --dest=org.freedesktop.DBus /org/freedesktop/DBus "$@"
}
# The unique bus name of the connection that process $1 holds (a connection that ends while the
# names are asked about is passed over).
connection_of() {
    local name
    for name in $(bus_call org.freedesktop.DBus.ListNames | tr -s ' ' '\n' | grep '^:'); do
        if [ "$(bus_call org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" \
            2>/dev/null | awk '{ print $2 }')" = "$1" ]; then
            echo "$name"
            return
        fi
    done
}

# Starts the peer of run $1 in $2: LCDd (curses, in a tmux session of its own) and the lcdproc
# client. Sets lcdd_pid and client_pid.
start_peer() {
    local run=$1 dir=$2
    local port=$(( 20000 + ($$ + run) % 20000 ))
    cat >"$dir/LCDd.conf" <<EOF
[server]
DriverPath=$lcd_drivers
Driver=curses
Bind=127.0.0.1
Port=$port
ReportToSyslog=no
ReportLevel=1
Foreground=yes
WaitTime=5
[curses]
Size=20x4
EOF
    cat >"$dir/lcdproc.conf" <<EOF
[lcdproc]
Server=127.0.0.1
Port=$port
ReportToSyslog=false
Foreground=true
[CPU]
Active=True
[Memory]
Active=True
[Load]
Active=True
[TimeDate]
Active=True
EOF
    tmux_session=pelox-bench-idle-$$-$run
    tmux new-session -d -s "$tmux_session" -x 80 -y 24 "exec LCDd -f -c $dir/LCDd.conf"
    lcdd_pid=$(tmux list-panes -t "$tmux_session" -F '#{pane_pid}')
    sleep 0.5
    lcdproc -f -c "$dir/lcdproc.conf" -s 127.0.0.1 -p "$port" >/dev/null 2>&1 &
    client_pid=$!
    track "$client_pid"
}

# Measures Pelox's side with setting $2 beside the running peer, in run $1; writes
# $scratch/figures.SETTING.RUN and $scratch/threads.SETTING.RUN, then stops Pelox's side.
measure() {
    local run=$1 setting=$2 dir="$scratch/run$1/$2"
    mkdir -p "$dir/runtime" && chmod 700 "$dir/runtime"
    export XDG_RUNTIME_DIR=$dir/runtime

    bus_start
    "$bin/pelox-testplayer" --name pelox_bench --log "$dir/calls.log" 2>"$dir/player.err" &
    local player_pid=$!
    track "$player_pid"
    wait_for_bus_name 10 org.mpris.MediaPlayer2.pelox_bench ||
        { say "the test player did not come up:"; cat "$dir/player.err" >&2; return 1; }

    local emulator_t0
    emulator_t0=$(now_ms)
    emulator_start 10 "$bin/pelox-emulator" "$dir/link" "$dir/emulator.log" --headless --log
    printf '[Serial]\nPort=%s\n[Linux]\nPlayer=pelox_bench\n%s' "$dir/link" \
        "${setting_ini[$setting]}" >"$dir/PELOX.INI"
    (cd "$dir" && QT_QPA_PLATFORM=offscreen exec "$bin/pelox" >"$dir/pelox.out" 2>&1) &
    local pelox_pid=$!
    track "$pelox_pid"

    sleep "$warmup"
    local connection
    connection=$(connection_of "$pelox_pid")
    [ -n "$connection" ] || { say "pelox is not on the bus"; return 1; }

    local all="$pelox_pid $player_pid $bus_pid $lcdd_pid $client_pid" pid
    declare -A cpu0 sw0 cpu1 sw1
    local calls0 t0 t1 calls1
    calls0=$(wc -l <"$dir/calls.log")
    t0=$(now_ms)
    local vol0 vol1
    for pid in $all; do cpu0[$pid]=$(cpu_ns "$pid"); sw0[$pid]=$(switches "$pid"); done
    vol0=$(switches "$pelox_pid" voluntary)
    thread_sample "$pelox_pid" >"$dir/threads.0"
    sleep "$seconds"
    for pid in $all; do cpu1[$pid]=$(cpu_ns "$pid"); sw1[$pid]=$(switches "$pid"); done
    vol1=$(switches "$pelox_pid" voluntary)
    thread_sample "$pelox_pid" >"$dir/threads.1"
    t1=$(now_ms)
    calls1=$(wc -l <"$dir/calls.log")
    local rss_pelox rss_peer
    rss_pelox=$(rss_kb "$pelox_pid")
    rss_peer=$(( $(rss_kb "$lcdd_pid") + $(rss_kb "$client_pid") ))

    # The D-Bus calls, counted after the CPU window so the monitor does not weigh on it.
    # Only the method calls pelox sends are copied to the monitor; its first second is set-up.
    local monitored=$(( seconds < 10 ? seconds : 10 )) msgs m_start m_end monitor_pid
    dbus-monitor --session --profile \
        "type='method_call',sender='$connection'" >"$dir/monitor.log" 2>/dev/null &
    monitor_pid=$!
    track "$monitor_pid"
    sleep 1
    m_start=$(now_ms)
    sleep "$monitored"
    m_end=$(now_ms)
    stop_now "$monitor_pid"
    msgs=$(awk -v from="$m_start" -v to="$m_end" \
        '$1 == "mc" && $2 * 1000 >= from && $2 * 1000 <= to { ++n } END { print n + 0 }' \
        "$dir/monitor.log")

    # Pelox's side ends here; the peer runs on for the next setting.
    stop_now "$pelox_pid" "$player_pid"
    emulator_stop
    stop_now "$bus_pid"
    # Cycles: the volume indicators inside the window (one per cycle of the player screen).
    local from=$(( t0 - emulator_t0 )) to=$(( t1 - emulator_t0 ))
    local cycles period m_cycles
    m_cycles=$(awk -v from=$(( m_start - emulator_t0 )) -v to=$(( m_end - emulator_t0 )) \
        '$3 == "ms" && $4 == "'"'b'"'" && $2 >= from && $2 <= to { ++n } END { print n + 0 }' \
        "$dir/emulator.log")
    read -r cycles period < <(awk -v from="$from" -v to="$to" \
        '$3 == "ms" && $4 == "'"'b'"'" && $2 >= from && $2 <= to {
            if (n == 0) first = $2; last = $2; ++n }
         END { if (n > 1) printf "%d %.1f\n", n - 1, (last - first) / (n - 1); else print 0, 0 }' \
        "$dir/emulator.log")

    local span=$(( t1 - t0 ))
    pct() { awk -v a="$1" -v b="$2" -v s="$span" 'BEGIN { printf "%.3f", (b - a) / 1e6 / s * 100 }'; }
    rate() { awk -v a="$1" -v b="$2" -v s="$span" 'BEGIN { printf "%.1f", (b - a) * 1000 / s }'; }
    local p_pelox p_player p_bus p_peer s_pelox s_peer
    p_pelox=$(pct "${cpu0[$pelox_pid]}" "${cpu1[$pelox_pid]}")
    p_player=$(pct "${cpu0[$player_pid]}" "${cpu1[$player_pid]}")
    p_bus=$(pct "${cpu0[$bus_pid]}" "${cpu1[$bus_pid]}")
    p_peer=$(pct $(( ${cpu0[$lcdd_pid]} + ${cpu0[$client_pid]} )) \
        $(( ${cpu1[$lcdd_pid]} + ${cpu1[$client_pid]} )))
    s_pelox=$(rate "${sw0[$pelox_pid]}" "${sw1[$pelox_pid]}")
    local s_vol
    s_vol=$(rate "$vol0" "$vol1")
    s_peer=$(rate $(( ${sw0[$lcdd_pid]} + ${sw0[$client_pid]} )) \
        $(( ${sw1[$lcdd_pid]} + ${sw1[$client_pid]} )))
    awk -v pp="$p_pelox" -v pl="$p_player" -v pb="$p_bus" -v pe="$p_peer" -v sp="$s_pelox" \
        -v se="$s_peer" -v sv="$s_vol" -v m="$msgs" -v mn="$m_cycles" -v c=$(( calls1 - calls0 )) -v n="$cycles" \
        -v rp="$rss_pelox" -v re="$rss_peer" -v per="$period" 'BEGIN {
        whole = pp + pl + pb; n = n > 0 ? n : 1
        printf "whole_ratio %.3f\n", (pe > 0 ? whole / pe : 0)
        printf "switch_ratio %.3f\n", (se > 0 ? sp / se : 0)
        printf "rss_ratio %.3f\n", (re > 0 ? rp / re : 0)
        printf "cpu_whole %.3f\ncpu_pelox %.3f\ncpu_player %.3f\ncpu_bus %.3f\ncpu_peer %.3f\n",
            whole, pp, pl, pb, pe
        printf "switch_pelox %.1f\nswitch_voluntary %.1f\nswitch_preempted %.1f\n", sp, sv, sp - sv
        printf "switch_peer %.1f\n", se
        printf "dbus_cycle %.3f\ndbus_player_cycle %.3f\n", (mn > 0 ? m / mn : 0), c / n
        printf "rss_pelox %.1f\nrss_peer %.1f\nperiod %.1f\ncycles %d\n", rp / 1024, re / 1024, per, n
    }' >"$scratch/figures.$setting.$run"
    # Per thread name (threads there at both samples; several of one name add up): CPU in % of a
    # core, wake-ups a second, preemptions a second, CPU per wake-up in µs.
    awk -v s="$span" 'NR == FNR { ns[$1] = $3; v[$1] = $4; n[$1] = $5; next }
        ($1 in ns) { name = $2; cpu[name] += $3 - ns[$1]; wake[name] += $4 - v[$1]
            pre[name] += $5 - n[$1] }
        END { for (name in cpu) printf "%s %.3f %.1f %.1f %.0f\n", name,
            cpu[name] / 1e6 / s * 100, wake[name] * 1000 / s, pre[name] * 1000 / s,
            (wake[name] > 0 ? cpu[name] / 1e3 / wake[name] : 0) }' \
        "$dir/threads.0" "$dir/threads.1" >"$scratch/threads.$setting.$run"
}

one_run() {
    local run=$1 dir="$scratch/run$1"
    mkdir -p "$dir"
    start_peer "$run" "$dir"
    local setting
    for setting in "${settings[@]}"; do
        measure "$run" "$setting"
    done
    end_run
}

for run in $(seq "$runs"); do
    echo "bench-idle: run $run of $runs (${#settings[@]} settings beside one peer, each" \
        "${warmup} s warm-up, ${seconds} s measured)" >&2
    one_run "$run"
done

# min, median and max of the numbers on standard input, one a line.
spread() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR) printf "%9s %9s %9s", v[1], v[int((NR + 1) / 2)], v[NR]; else printf "%9s %9s %9s", "-", "-", "-" }'
}
# One row per figure of a setting: min, median and max over the runs.
summary() { # SETTING KEY LABEL GOAL
    printf '%-44s %s   %s\n' "$3" \
        "$(cat "$scratch"/figures."$1".* | awk -v k="$2" '$1 == k { print $2 }' | spread)" "$4"
}
printf '\nIdle cost, %s s after a %s s warm-up, %s runs, both settings beside the same peer in\n' \
    "$seconds" "$warmup" "$runs"
printf 'each run; CPU in %% of one core. A shared machine is noisy: read the ratios first, and\n'
printf 'min / median / max.\n'
for setting in "${settings[@]}"; do
    printf '\n%-44s %9s %9s %9s   %s\n' "${setting_label[$setting]}" min median max goal
    summary "$setting" whole_ratio "ratio CPU, Pelox whole / peer" "${ratio_goal[$setting]}"
    summary "$setting" switch_ratio "ratio context switches/s, pelox / peer" "<= 1.5"
    summary "$setting" rss_ratio "ratio RSS, pelox / peer" ""
    summary "$setting" cpu_whole "CPU, Pelox whole (pelox+player+bus)" ""
    summary "$setting" cpu_pelox "CPU, pelox" ""
    summary "$setting" cpu_player "CPU, test player" ""
    summary "$setting" cpu_bus "CPU, dbus-daemon" ""
    summary "$setting" cpu_peer "CPU, peer (LCDd + lcdproc)" ""
    summary "$setting" switch_pelox "context switches/s, pelox" ""
    summary "$setting" switch_voluntary "  of which voluntary (pelox waits)" ""
    summary "$setting" switch_preempted "  of which involuntary (preempted)" ""
    summary "$setting" switch_peer "context switches/s, peer" ""
    summary "$setting" dbus_cycle "D-Bus calls made by pelox / cycle" "<= 0.5"
    summary "$setting" dbus_player_cycle "  of which calls the player logged / cycle" ""
    summary "$setting" rss_pelox "RSS MB, pelox" "<= 30"
    summary "$setting" rss_peer "RSS MB, peer" ""
    summary "$setting" period "loop period ms" "400 + work"
    summary "$setting" cycles "cycles measured" ""
done

# pelox's threads, per setting: the GUI thread and the worker (RemoteThread) first, then the
# others by CPU; each figure's min / median / max over the runs.
printf "\npelox's threads: CPU in %% of one core, wake-ups/s (it waited, then ran again),\n"
printf 'CPU per wake-up in µs; min / median / max over the runs.\n'
for setting in "${settings[@]}"; do
    printf '\n%s\n%-22s %-25s %-25s %s\n' "${setting_label[$setting]}" thread "CPU %" \
        "wake-ups/s" "µs per wake-up"
    for name in $(cat "$scratch"/threads."$setting".* | sort -k2,2gr | awk '{ print $1 }' |
        awk '!seen[$0]++' | awk '$0 == "GUI" { a = $0 } $0 == "RemoteThread" { b = $0 }
            $0 != "GUI" && $0 != "RemoteThread" { rest = rest " " $0 }
            END { print a, b, rest }'); do
        label=$name
        [ "$name" = GUI ] && label="GUI thread"
        [ "$name" = RemoteThread ] && label="worker (RemoteThread)"
        printf '%-22s' "$label"
        for column in 2 3 5; do
            printf ' %s  ' "$(cat "$scratch"/threads."$setting".* |
                awk -v k="$name" -v c="$column" '$1 == k { print $c }' | spread |
                awk '{ printf "%7s %7s %7s", $1, $2, $3 }')"
        done
        printf '\n'
    done
done
