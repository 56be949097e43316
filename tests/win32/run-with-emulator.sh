#!/usr/bin/env bash
# Runs one Windows test program with the Linux display unit emulator serving the pseudo-terminal
# link that Wine maps to COM1. The emulator holds the key 0x02730C00 for one poll; its frame log
# and final LCD go to the work folder, and the run fails when the emulator could not start. With
# an EXPECTED file (else "-"), the frames the emulator received must also match it: per frame its
# opcode, its first four bytes and its fate, then the log's closing count line.
#   run-with-emulator.sh EMULATOR LINK WORKDIR EXPECTED COMMAND...
set -euo pipefail
emulator=$1 link=$2 work=$3 expected=$4
shift 4
mkdir -p "$work" "$(dirname "$link")"
rm -f "$work/emulator.out"
# A link left by an earlier run could point at someone else's terminal: wait for a fresh one.
[ -L "$link" ] && rm -f "$link"

# --exit-after: a forgotten emulator ends by itself long after any test would have.
"$emulator" --headless --link "$link" --commands "at 0 hold 0x02730C00 1" --exit-after 100000 \
    --ascii "$work/lcd.txt" --log >"$work/emulator.out" 2>&1 &
emulator_pid=$!
stop_emulator() {
    kill -TERM "$emulator_pid" 2>/dev/null || true
    wait "$emulator_pid" 2>/dev/null || true
}
trap stop_emulator EXIT

# The link appears once the emulator serves the pseudo-terminal.
for _ in $(seq 100); do
    [ -L "$link" ] && [ -e "$link" ] && break
    if ! kill -0 "$emulator_pid" 2>/dev/null; then
        echo "run-with-emulator: the emulator ended early:" >&2
        cat "$work/emulator.out" >&2
        exit 1
    fi
    sleep 0.05
done
if ! [ -e "$link" ]; then
    echo "run-with-emulator: no link at $link" >&2
    exit 1
fi

status=0
"$@" || status=$?
stop_emulator
trap - EXIT

if [ "$status" -eq 0 ] && [ "$expected" != - ]; then
    # The stray-byte count is left out: a raw write still queued when the next exchange purges
    # is dropped there (as PurgeComm does on Windows), so how much of it the unit sees varies.
    awk '/^#[0-9]/ { print $4, $5, $6, $7, $8, $NF }
         /^frames / { sub(/ stray bytes [0-9]+,/, ""); print }' \
        "$work/emulator.out" >"$work/frames.txt"
    if ! diff -u "$expected" "$work/frames.txt"; then
        echo "run-with-emulator: the emulator did not receive the expected frames" >&2
        status=1
    fi
fi
exit "$status"
