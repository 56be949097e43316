#!/usr/bin/env bash
# Runs one Windows test program while the display unit on COM1 is unplugged and plugged back in:
# the Linux emulator serves the link that Wine maps to COM1; once the test has exchanged with it
# (it creates the file named by PELOX_WINE_CONNECTED), the emulator is stopped (its link goes and
# its pseudo-terminal hangs up), and after OUTAGE seconds a new emulator makes the link again.
# The new emulator's frame log goes to WORKDIR/replugged.out; the run fails when it received no
# frame.
#   run-unplugged.sh EMULATOR LINK WORKDIR OUTAGE COMMAND...
set -euo pipefail
emulator=$1 link=$2 work=$3 outage=$4
shift 4
. "$(dirname "${BASH_SOURCE[0]}")/../../tools/lib/harness.sh"
mkdir -p "$work" "$(dirname "$link")"
connected=$work/connected
rm -f "$connected" "$work"/*.out

unit() { # log file
    emulator_start 10 "$emulator" "$link" "$1" --headless --exit-after 100000 --log
}
connected_or_ended() { [ -e "$connected" ] || ! kill -0 "$test_pid" 2>/dev/null; }

unit "$work/first.out"
# Wine's Z: drive is the Unix root.
PELOX_WINE_CONNECTED="Z:${connected//\//\\}" "$@" &
test_pid=$!
track "$test_pid"
wait_for 30 connected_or_ended || true
if ! [ -e "$connected" ]; then
    say "the test never reported its first exchange"
    wait "$test_pid" || true
    exit 1
fi
emulator_stop
echo "run-unplugged: unplugged; plugging back in after $outage s"
sleep "$outage"
unit "$work/replugged.out"
echo "run-unplugged: plugged back in"

status=0
wait "$test_pid" || status=$?
untrack "$test_pid"
emulator_stop
if [ "$status" -eq 0 ] && ! grep -q '^#1 ' "$work/replugged.out"; then
    say "the replugged emulator received no frame"
    status=1
fi
exit "$status"
