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
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/harness.sh"
mkdir -p "$work" "$(dirname "$link")"
rm -f "$work/emulator.out"

# --exit-after: a forgotten emulator ends by itself long after any test would have. A link left
# by an earlier run could point at someone else's terminal: emulator_start waits for a fresh one.
emulator_start 5 "$emulator" "$link" "$work/emulator.out" --headless \
    --commands "at 0 hold 0x02730C00 1" --exit-after 100000 --ascii "$work/lcd.txt" --log

status=0
"$@" || status=$?
emulator_stop

if [ "$status" -eq 0 ] && [ "$expected" != - ]; then
    # The stray-byte count is left out: a raw write still queued when the next exchange purges
    # is dropped there (as PurgeComm does on Windows), so how much of it the unit sees varies.
    awk '/^#[0-9]/ { print $4, $5, $6, $7, $8, $NF }
         /^frames / { sub(/ stray bytes [0-9]+,/, ""); print }' \
        "$work/emulator.out" >"$work/frames.txt"
    if ! diff -u "$expected" "$work/frames.txt"; then
        say "the emulator did not receive the expected frames"
        status=1
    fi
fi
exit "$status"
