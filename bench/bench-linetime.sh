#!/usr/bin/env bash
# Line time: Pelox's exchanges with the display unit against the time the bytes need on a real
# line at 57600 baud 8N1 (5,760 bytes/s), without and with a USB adapter's 16 ms latency timer.
#
#   bench/bench-linetime.sh [BUILD_DIR] [SECONDS] [RUNS]     (defaults: build, 30, 3)
#
# Each run starts a private dbus-daemon, pelox-testplayer (playing) on it, the headless display
# unit emulator paced at 57600 baud (--baud 57600, and --reply-latency 16 in the second case)
# with a script that presses keys (next track, the TV mode key, the Winamp mode key), and pelox
# (offscreen) with a PELOX.INI naming both and reading the key once per cycle ([Remote]
# KeySampleMs=0: the reads between cycles would leave no pause to cut the cycles at; what the
# samples cost and bring is bench-keys.sh's). After SECONDS the emulator prints its frame log,
# which has for every frame its bytes, its reply's bytes, the frame's time on the line and the
# time to its reply's last byte. The frames are cut into the loop's cycles at the pauses between
# them, and each cycle is sorted by what it did:
#   first cycle            clear, 'Y', level and the player screen in full (at start, and on the
#                          return from the TV mode)
#   steady player cycle    a key poll and the player screen's changes
#   new title              a steady cycle that rewrote the title line (after next track)
#   key + silence          a key came, was acted on, and the loop polled until the remote was
#                          silent (11 empty polls, 10 ms apart)
#   picture entry          the TV mode's picture, eight 66-byte blocks
#   steady TV cycle        a key poll and the "Err. " marker (no TV viewer here)
# For each kind it prints the bytes each way, the wire bound (bytes / 5,760 s), the measured
# time of the cycle's exchanges (from the first byte of each frame leaving Pelox to the last byte
# of its reply handed back, summed over the cycle) and their ratio, and the whole cycle's span
# (first byte to last, with Pelox's own work and pauses between the exchanges); then the loop
# period (from one cycle's start to the next). Figures are min / median / max over the runs.
# The measured time starts when the emulator read a frame's first byte from the pseudo-terminal
# and ends when it handed the reply's last byte back, so it holds the wire time, Pelox's pace in
# writing a frame and the emulator's own lateness; what Pelox does between exchanges shows in the
# span. PELOX_BENCH_KEEP=DIR keeps every run's frame log, Pelox's output and the player's log;
# PELOX_BENCH_LATENCIES="0 16" (the default) lists the reply latencies to run, in ms.
set -euo pipefail

build=${1:-build}
seconds=${2:-30}
runs=${3:-3}
baud=57600
bin=$(cd "$build/bin" && pwd)
. "$(dirname "${BASH_SOURCE[0]}")/../tools/lib/harness.sh"
for program in pelox pelox-emulator pelox-testplayer; do
    [ -x "$bin/$program" ] || { echo "bench-linetime: $bin/$program is missing (./dev build)" >&2; exit 1; }
done
command -v dbus-daemon >/dev/null || { echo "bench-linetime: dbus-daemon is missing" >&2; exit 1; }

scratch=$(mktemp -d /tmp/pelox-bench-linetime.XXXXXX)
at_exit rm -rf "$scratch"
keep=${PELOX_BENCH_KEEP:-}
keep_logs() { mkdir -p "$keep" && cp -r "$scratch"/. "$keep"/; }
if [ -n "$keep" ]; then
    at_exit keep_logs
fi

# The keys, at times after the emulator's start (Pelox starts about half a second later).
keys="at 6000 hold 0x02730C00 3; at 10000 hold 0x02100000 1; at 14000 hold 0x02700000 1"
keys="$keys; at 18000 hold 0x02730C00 3; at 22000 hold 0x02100000 1; at 26000 hold 0x02700000 1"

# One run: prints the emulator's frame log to stdout.
run_once() {
    local latency=$1 dir=$2 player=pelox_bench_linetime_$$
    mkdir -p "$dir"
    bus_start
    "$bin/pelox-testplayer" --name "$player" --status Playing --log "$dir/player.log" \
        2>"$dir/player.err" &
    track $!
    wait_for_bus_name 10 "org.mpris.MediaPlayer2.$player" ||
        { say "the test player did not come up:"; cat "$dir/player.err" >&2; exit 1; }
    emulator_start 5 "$bin/pelox-emulator" "$dir/unit" "$dir/frames.log" --headless \
        --baud "$baud" --reply-latency "$latency" --exit-after $((seconds * 1000 + 1000)) --log \
        --commands "$keys"
    printf '[Serial]\nPort=%s\n[Linux]\nPlayer=%s\n[Remote]\nKeySampleMs=0\n' "$dir/unit" "$player" \
        >"$dir/PELOX.INI"
    (cd "$dir" && QT_QPA_PLATFORM=offscreen exec "$bin/pelox" >"$dir/pelox.out" 2>&1) &
    track $!
    wait "$emulator_pid" || true
    untrack "$emulator_pid"
    stop_tracked
    cat "$dir/frames.log"
}

# Reads one frame log; prints "cycle kind out in wire measured span" per cycle and "period MS"
# from each steady player cycle's start to the next cycle's.
analyse() {
    awk -v baud="$baud" '
    function flush(   kind) {
        if (n == 0)
            return
        if (onlyC) {
            kind = ""
        } else if (hasP) {
            kind = "picture entry"; picture = 1
        } else if (keyed) {
            kind = "key + silence"
        } else if (hasC) {
            kind = "first cycle"; picture = 0
        } else if (picture) {
            kind = "steady TV cycle"
        } else if (title) {
            kind = "new title"
        } else {
            kind = "steady player cycle"
        }
        if (kind != "") {
            printf "cycle\t%s\t%d\t%d\t%.4f\t%.4f\t%.4f\n", kind, outb, inb, \
                (outb + inb) * 10000 / baud, measured, last - first
            if (lastKind == "steady player cycle")
                printf "period\t%.4f\n", first - lastStart
            lastStart = first; lastKind = kind
        }
        n = 0; outb = 0; inb = 0; measured = 0; hasP = 0; hasC = 0; keyed = 0; title = 0; onlyC = 1
    }
    BEGIN { byteMs = 10000 / baud; onlyC = 1; picture = 0; lastStart = "" }
    /^#[0-9]+ / {
        time = $2; op = $4
        i = 5; frame = 0; delete fb
        while ($i != "->") { fb[frame++] = $i; i++ }
        i++; reply = 0; delete rb
        while ($i != "line") { if ($i != "-") rb[reply++] = $i; i++ }
        lineMs = $(i + 1); replyMs = $(i + 3)
        start = time - lineMs - byteMs
        end = (replyMs == "-") ? time : time + replyMs
        if (n > 0 && start - last > 150)
            flush()
        if (n == 0)
            first = start
        n++; last = end
        outb += frame; inb += reply
        measured += end - start
        if (op == "'\''P'\''") hasP = 1
        if (op == "'\''C'\''") hasC = 1; else onlyC = 0
        if (op == "'\''i'\''" && reply == 7 && rb[3] rb[4] rb[5] rb[6] != "FFFFFFFF") keyed = 1
        if (op == "'\''T'\''" && fb[3] == "00" && fb[4] == "00" && fb[5] == "00") title = 1
    }
    END { flush() }
    '
}

# min / median / max of the numbers on stdin.
spread() {
    sort -g | awk -v f="$1" '{ v[NR] = $1 } END {
        if (NR == 0) { print "-"; exit }
        printf f " / " f " / " f "\n", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'
}

report() {
    local latency=$1 r kind
    local rows="$scratch/rows-$latency"
    : >"$rows"
    for ((r = 1; r <= runs; r++)); do
        run_once "$latency" "$scratch/run-$latency-$r" | analyse | sed "s/^/$r\t/" >>"$rows"
    done
    echo
    echo "line time at $baud baud 8N1, reply latency $latency ms: $runs runs of $seconds s"
    echo "(per run: the mean over its cycles of each kind; figures min / median / max over the runs)"
    printf '%-20s %7s %6s %6s %9s  %-26s %-23s %s\n' kind cycles out in "wire ms" \
        "measured ms" ratio "span ms"
    for kind in "first cycle" "steady player cycle" "new title" "key + silence" \
        "picture entry" "steady TV cycle"; do
        local per_run="$scratch/kind"
        awk -F'\t' -v k="$kind" '$2 == "cycle" && $3 == k {
            c[$1]++; o[$1] += $4; i[$1] += $5; w[$1] += $6; m[$1] += $7; s[$1] += $8 }
            END { for (r in c) printf "%d\t%.1f\t%.1f\t%.3f\t%.3f\t%.4f\t%.3f\n", c[r], o[r] / c[r],
                i[r] / c[r], w[r] / c[r], m[r] / c[r], m[r] / w[r], s[r] / c[r] }' "$rows" >"$per_run"
        [ -s "$per_run" ] || continue
        printf '%-20s %7s %6s %6s %9s  %-26s %-23s %s\n' "$kind" \
            "$(cut -f1 "$per_run" | spread %.0f | awk '{ print $3 }')" \
            "$(cut -f2 "$per_run" | spread %.0f | awk '{ print $3 }')" \
            "$(cut -f3 "$per_run" | spread %.0f | awk '{ print $3 }')" \
            "$(cut -f4 "$per_run" | spread %.2f | awk '{ print $3 }')" \
            "$(cut -f5 "$per_run" | spread %.2f)" \
            "$(cut -f6 "$per_run" | spread %.3f)" \
            "$(cut -f7 "$per_run" | spread %.1f)"
    done
    local periods="$scratch/periods"
    awk -F'\t' '$2 == "period" { s[$1] += $3; c[$1]++ }
        END { for (r in c) printf "%.1f\n", s[r] / c[r] }' "$rows" >"$periods"
    echo "loop period (mean per run, from a steady player cycle's start to the next cycle's): $(spread %.1f <"$periods") ms"
}

echo "bench-linetime: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); each run $seconds s"
for latency in ${PELOX_BENCH_LATENCIES:-0 16}; do
    report "$latency"
done
