#!/usr/bin/env bash
# How the remote's taps fare: Pelox with the key read once per cycle (KeySampleMs=0) and with the
# default sampling between cycles, in the same run; then the first tap after idle: with the
# defaults, taps 7 s apart, so that each comes after KeyIdleMs (5 s) without a key, when the
# samples have slowed to 16 a second.
#
#   bench/bench-keys.sh [BUILD_DIR] [TAPS] [IDLE_TAPS]
#       (defaults: build, 40 taps of each length, 8 idle taps of each idle length)
#
# For each setting it starts a private bus with pelox-testplayer (its call log time-stamped), the
# headless display unit emulator at 57600 baud playing a script of taps on the next-track key
# (40, 60, 100, 150 and 250 ms, TAPS of each, in random order, each after a random gap of
# 450-950 ms so that they fall at random moments of the loop), and pelox on the emulator's link.
# The emulator says when each tap began and the test player when each call arrived, both on the
# steady clock, so a tap's Next is the first Player.Next between its start and the next tap's.
# After the taps the volume-up key is held for 4 s, then for 4 s more with a break of 30 ms after
# every 140 ms of report (as some receivers report a held key). It prints, per setting and tap
# length: taps that acted / taps, taps that acted twice, and the time from the start of a tap to
# the player's Next call (median, p95, max, in ms); then the held volume key's steps per second,
# without and with the breaks (the loop's period of 400 ms gives at most 2.5). The idle rows are
# taps of 40, 65 and 100 ms (IDLE_TAPS of each, in random order, 7.0-7.4 s apart).
set -euo pipefail

build=${1:-build}
taps=${2:-40}
idle_taps=${3:-8}
bin=$(cd "$build/bin" && pwd)
. "$(dirname "${BASH_SOURCE[0]}")/../tools/lib/harness.sh"
for tool in dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null || { say "$tool is missing (./dev deps installs it)"; exit 1; }
done

scratch=$(mktemp -d /tmp/pelox-bench-keys.XXXXXX)
at_exit rm -rf "$scratch"

next_key=0x02730C00
volume_key=0x02018000
lengths=(40 60 100 150 250)
idle_lengths=(40 65 100)
held_ms=4000
broken_on_ms=140 # the held key with breaks: reported this long, then a break of broken_off_ms
broken_off_ms=30

# shuffled COUNT LENGTH...: each length COUNT times, in random order, one a line.
shuffled() {
    local count=$1 length i
    shift
    for length in "$@"; do
        for ((i = 0; i < count; i++)); do echo "$length"; done
    done | shuf
}

# The emulator's script: the taps in random order after a warm-up of 3 s, then the held volume
# key. Prints it to standard output.
make_script() {
    local order length at=3000
    mapfile -t order < <(shuffled "$taps" "${lengths[@]}")
    for length in "${order[@]}"; do
        at=$((at + 450 + RANDOM % 500))
        echo "at $at tap $next_key $length"
        at=$((at + length))
    done
    at=$((at + 1500))
    echo "at $at tap $volume_key $held_ms"
    at=$((at + held_ms + 1500))
    local end=$((at + held_ms))
    while ((at < end)); do
        echo "at $at tap $volume_key $broken_on_ms"
        at=$((at + broken_on_ms + broken_off_ms))
    done
}

# The idle run's script: the first tap 8 s in (after KeyIdleMs from Pelox's start), then one every
# 7.0-7.4 s, the lengths in random order. Prints it to standard output.
make_idle_script() {
    local order length at=8000
    mapfile -t order < <(shuffled "$idle_taps" "${idle_lengths[@]}")
    for length in "${order[@]}"; do
        echo "at $at tap $next_key $length"
        at=$((at + 7000 + RANDOM % 400))
    done
}

# one_setting NAME INI_LINES [SCRIPT_MAKER]: a whole run with that [Remote] section and the
# emulator script SCRIPT_MAKER prints (make_script by default); leaves NAME.taps (start time, code,
# length) and NAME.calls (the test player's time-stamped call log) in the scratch folder.
one_setting() {
    local name=$1 remote=$2 maker=${3:-make_script} dir="$scratch/$1"
    mkdir -p "$dir"
    bus_start
    "$bin/pelox-testplayer" --name pelox_keys --times --log "$dir/calls.log" \
        2>"$dir/player.err" &
    track $!
    wait_for_bus_name 10 org.mpris.MediaPlayer2.pelox_keys ||
        { say "the test player did not come up:"; cat "$dir/player.err" >&2; return 1; }
    "$maker" >"$dir/script.txt"
    local end_ms
    end_ms=$(awk '{ if ($2 + $5 > end) end = $2 + $5 } END { print end + 2500 }' "$dir/script.txt")
    emulator_start 10 "$bin/pelox-emulator" "$dir/link" "$dir/emulator.log" --headless \
        --baud 57600 --script "$dir/script.txt"
    printf '[Serial]\nPort=%s\n[Linux]\nPlayer=pelox_keys\n%s' "$dir/link" "$remote" \
        >"$dir/PELOX.INI"
    (cd "$dir" && QT_QPA_PLATFORM=offscreen exec "$bin/pelox" >"$dir/pelox.out" 2>&1) &
    track $!
    say "$name: $(wc -l <"$dir/script.txt") script lines, $(((end_ms + 999) / 1000)) s"
    sleep "$(((end_ms + 999) / 1000))"
    stop_tracked
    grep '^pelox-emulator: tap ' "$dir/emulator.log" | awk '{ print $7, $3, $4 }' \
        >"$scratch/$name.taps"
    cp "$dir/calls.log" "$scratch/$name.calls"
}

# report NAME: the rows of one setting (and its held key's, when it had one).
report() {
    local name=$1
    awk -v name="$name" -v next_key="${next_key#0x}" -v volume_key="${volume_key#0x}" \
        -v held_ms="$held_ms" -v broken_off="$broken_off_ms" -v len_on="$broken_on_ms" '
        function sort(a, n,    i, j, t) {
            for (i = 2; i <= n; i++)
                for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        }
        function rank(a, n, p,    k) { k = int(p * n + 0.999999); if (k < 1) k = 1; return a[k] }
        FNR == NR { start[NR] = $1; code[NR] = $2; len[NR] = $3; taps = NR; next }
        $2 == "Player.Next" { nexts[++n_next] = $1 }
        $2 == "Set" && $3 == "Player.Volume" { volumes[++n_vol] = $1 }
        END {
            for (t = 1; t <= taps; t++) {
                if (code[t] == volume_key && len[t] != held_ms) {
                    if (!b_start) b_start = start[t]
                    b_end = start[t] + len[t] + broken_off
                    continue
                }
                if (code[t] == volume_key) {
                    steps = 0
                    for (v = 1; v <= n_vol; v++)
                        if (volumes[v] >= start[t] && volumes[v] < start[t] + len[t]) ++steps
                    held = sprintf("%.2f steps/s (%d in %d ms)", steps * 1000 / len[t], steps, len[t])
                    continue
                }
                until_next = t < taps ? start[t + 1] : start[t] + 2000
                acted = 0
                for (c = 1; c <= n_next; c++)
                    if (nexts[c] >= start[t] && nexts[c] < until_next) {
                        if (acted == 0) delay = nexts[c] - start[t]
                        ++acted
                    }
                l = len[t]
                ++count[l]
                if (acted > 0) { ++hits[l]; lat[l, hits[l]] = delay }
                if (acted > 1) ++twice[l]
            }
            for (l in count) order[++n_len] = l + 0
            sort(order, n_len)
            for (i = 1; i <= n_len; i++) {
                l = order[i]
                m = hits[l] + 0
                for (k = 1; k <= m; k++) d[k] = lat[l, k]
                sort(d, m)
                if (m > 0)
                    printf "%-14s %4d ms  %3d / %3d  %5d   %7.1f %7.1f %7.1f\n", name, l, m, count[l],
                        twice[l] + 0, rank(d, m, 0.5), rank(d, m, 0.95), d[m]
                else
                    printf "%-14s %4d ms  %3d / %3d  %5d   %7s %7s %7s\n", name, l, 0, count[l], 0,
                        "-", "-", "-"
            }
            if (held == "") exit
            printf "%-14s held volume-up key: %s\n", name, held
            steps = 0
            for (v = 1; v <= n_vol; v++)
                if (volumes[v] >= b_start && volumes[v] < b_end) ++steps
            printf "%-14s held with breaks (%d on, %d off): %.2f steps/s (%d in %d ms)\n", name,
                len_on, broken_off, steps * 1000 / (b_end - b_start), steps, b_end - b_start
        }' "$scratch/$name.taps" "$scratch/$name.calls"
}

one_setting KeySampleMs=0 $'[Remote]\nKeySampleMs=0\n'
one_setting default ''
one_setting after-idle "" make_idle_script

echo
echo "Taps on the next-track key at 57600 baud ($taps of each length, random phases)"
echo "setting        tap       acted/taps  twice   press->Next ms: median     p95     max"
report KeySampleMs=0
report default
echo
echo "First tap after idle: the defaults, taps 7 s apart ($idle_taps of each length)"
report after-idle
