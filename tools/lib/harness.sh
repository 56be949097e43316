# shellcheck shell=bash
# The pieces every Pelox script that starts programs shares (the demo, the Windows test scripts,
# the benchmarks, the soak, the screenshot scripts): polling for a condition with a time-out, one
# registry of what to stop and undo when the script ends (its EXIT trap is set here), the display
# unit emulator started with its link awaited and stopped again, a private session bus and a wait
# for a name on it, running a script again under a virtual X server, and `say`.
#
#   . "$(dirname "${BASH_SOURCE[0]}")/<up>/tools/lib/harness.sh"
#   harness_name=NAME before sourcing sets the prefix of `say` (default: the script's name).
# Meant for bash scripts run with `set -euo pipefail`; sourcing it replaces the script's EXIT,
# INT, TERM and HUP traps.

harness_name=${harness_name:-$(basename "$0" .sh)}
harness_pids=()    # processes to stop when the script ends, oldest first
harness_actions=() # commands to run when it ends, after the processes have stopped

# A line on standard error, prefixed with the script's name.
say() { echo "$harness_name: $*" >&2; }

# wait_for SECONDS COMMAND...: runs COMMAND every 0.05 s until it succeeds (status 0) or SECONDS
# (a whole number) have gone by (status 1).
wait_for() {
    local tries=$(($1 * 20))
    shift
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# --- the cleanup registry

# track PID...: stops those processes (TERM, then waits for them) when the script ends.
track() { harness_pids+=("$@"); }

# untrack PID: forgets a process the script has stopped or waited for itself.
untrack() {
    local kept=() pid
    for pid in "${harness_pids[@]}"; do
        [ "$pid" = "$1" ] || kept+=("$pid")
    done
    harness_pids=("${kept[@]}")
}

# at_exit COMMAND [ARG...]: runs that command when the script ends, once the tracked processes
# have stopped; the newest first.
at_exit() { harness_actions+=("$(printf '%q ' "$@")"); }

# stop_now PID...: stops those processes now (TERM, then waits for each one that is a child) and
# forgets them; the others tracked keep running.
stop_now() {
    local pid
    for pid in "$@"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "$@"; do
        wait "$pid" 2>/dev/null || true
        untrack "$pid"
    done
}

# stop_tracked: stops every tracked process now, newest first, and waits for each.
stop_tracked() {
    local i
    for ((i = ${#harness_pids[@]} - 1; i >= 0; i--)); do
        kill -TERM "${harness_pids[i]}" 2>/dev/null || true
    done
    for ((i = ${#harness_pids[@]} - 1; i >= 0; i--)); do
        wait "${harness_pids[i]}" 2>/dev/null || true
    done
    harness_pids=()
}

harness_exit() {
    local i
    stop_tracked
    for ((i = ${#harness_actions[@]} - 1; i >= 0; i--)); do
        eval "${harness_actions[i]}" || true
    done
    harness_actions=()
}
trap harness_exit EXIT
trap 'exit 130' INT TERM HUP

# --- the display unit emulator (one at a time)
emulator_pid=""

# emulator_start SECONDS PROGRAM LINK LOG [ARG...]: starts the emulator PROGRAM serving LINK (a
# stale link there is removed first), its standard output and error into LOG, and waits up to
# SECONDS for the link to lead to its pseudo-terminal. Sets emulator_pid. Fails, showing LOG,
# when the emulator ends first or makes no link in time.
emulator_start() {
    local seconds=$1 program=$2 link=$3 log=$4
    shift 4
    [ -L "$link" ] && rm -f "$link"
    "$program" --link "$link" "$@" >"$log" 2>&1 &
    emulator_pid=$!
    track "$emulator_pid"
    wait_for "$seconds" emulator_ready "$link" || true
    link_leads "$link" && return 0
    say "the emulator made no link at $link:"
    cat "$log" >&2
    return 1
}

# Whether waiting for the link is over: it leads to a pseudo-terminal, or the emulator ended.
emulator_ready() { link_leads "$1" || ! kill -0 "$emulator_pid" 2>/dev/null; }
link_leads() { [ -L "$1" ] && [ -e "$1" ]; }

# emulator_stop: stops the emulator (its link goes away, its frame log is complete).
emulator_stop() {
    [ -n "$emulator_pid" ] || return 0
    kill -TERM "$emulator_pid" 2>/dev/null || true
    wait "$emulator_pid" 2>/dev/null || true
    untrack "$emulator_pid"
    emulator_pid=""
}

# --- a private session bus

# bus_start [ADDRESS]: starts a session bus of the script's own, stopped when the script ends;
# sets bus_pid and bus_address and exports DBUS_SESSION_BUS_ADDRESS. With an ADDRESS
# (unix:path=FILE) it listens there, and bus_restart can start it again at the same place.
bus_start() {
    local info
    info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 ${1:+--address="$1"}) ||
        return 1
    bus_address=${1:-$(sed -n 1p <<<"$info")} # the daemon's guid would not match a new daemon
    bus_pid=$(sed -n 2p <<<"$info")
    export DBUS_SESSION_BUS_ADDRESS=$bus_address
    track "$bus_pid"
}

# bus_restart: kills the bus started at an ADDRESS (every connection to it is lost) and starts a
# new one there.
bus_restart() {
    kill -KILL "$bus_pid" 2>/dev/null || true
    untrack "$bus_pid"
    # Forked off, it is no child to wait for; gone or a zombie, it holds no socket any more.
    wait_for 5 bus_gone "$bus_pid" || true
    bus_start "$bus_address"
}

# The names on the session bus, one a line (none when it does not answer).
bus_names() {
    dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
        /org/freedesktop/DBus org.freedesktop.DBus.ListNames 2>/dev/null |
        sed -n 's/^ *string "\(.*\)"$/\1/p'
}

on_bus() { bus_names | grep -qxF "$1"; }

bus_gone() { ! grep -qv '^[^)]*) [ZX]' "/proc/$1/stat" 2>/dev/null; }

# wait_for_bus_name SECONDS NAME: waits until NAME is owned on the session bus.
wait_for_bus_name() { wait_for "$1" on_bus "$2"; }

# --- a virtual X server

# in_xvfb GUARD SERVER_ARGS COMMAND...: unless the variable GUARD is set, sets it and replaces
# the script with COMMAND (normally "$0" "$@") run by xvfb-run on a free display with those
# server arguments (its screens). Once inside (GUARD set), it only checks that there is a display.
in_xvfb() {
    local guard=$1 server_args=$2
    shift 2
    if [ -n "${!guard:-}" ]; then
        [ -n "${DISPLAY:-}" ] && return 0
        say "Xvfb started but gave no display"
        exit 1
    fi
    command -v xvfb-run >/dev/null || { say "no xvfb-run (apt-get install xvfb)"; exit 1; }
    export "$guard=1"
    exec xvfb-run -a -s "$server_args" "$@"
}
