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
mkdir -p "$work" "$(dirname "$link")"
connected=$work/connected
rm -f "$connected" "$work"/*.out
[ -L "$link" ] && rm -f "$link"

emulator_pid=
start_emulator() { # log file
    "$emulator" --headless --link "$link" --exit-after 100000 --log >"$1" 2>&1 &
    emulator_pid=$!
    for _ in $(seq 200); do
        [ -e "$link" ] && return 0
        kill -0 "$emulator_pid" 2>/dev/null || break
        sleep 0.05
    done
    echo "run-unplugged: the emulator made no link at $link:" >&2
    cat "$1" >&2
    return 1
}
stop_emulator() {
    [ -n "$emulator_pid" ] || return 0
    kill -TERM "$emulator_pid" 2>/dev/null || true
    wait "$emulator_pid" 2>/dev/null || true
    emulator_pid=
}
test_pid=
cleanup() {
    stop_emulator
    [ -n "$test_pid" ] && kill "$test_pid" 2>/dev/null || true
}
trap cleanup EXIT

start_emulator "$work/first.out"
# Wine's Z: drive is the Unix root.
PELOX_WINE_CONNECTED="Z:${connected//\//\\}" "$@" &
test_pid=$!
for _ in $(seq 600); do
    [ -e "$connected" ] && break
    kill -0 "$test_pid" 2>/dev/null || break
    sleep 0.05
done
if ! [ -e "$connected" ]; then
    echo "run-unplugged: the test never reported its first exchange" >&2
    wait "$test_pid" || true
    exit 1
fi
stop_emulator
echo "run-unplugged: unplugged; plugging back in after $outage s"
sleep "$outage"
start_emulator "$work/replugged.out"
echo "run-unplugged: plugged back in"

status=0
wait "$test_pid" || status=$?
test_pid=
stop_emulator
if [ "$status" -eq 0 ] && ! grep -q '^#1 ' "$work/replugged.out"; then
    echo "run-unplugged: the replugged emulator received no frame" >&2
    status=1
fi
exit "$status"
