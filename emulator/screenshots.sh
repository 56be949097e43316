#!/usr/bin/env bash
# Takes the emulator's screenshots for the README under Xvfb: the window showing a player screen
# and an analog clock painted by real frames from pelox-emulator-screens.
#   emulator/screenshots.sh BUILD_DIR [OUT_DIR]
set -euo pipefail
bin=${1:?build directory}/bin
out=${2:-$(cd "$(dirname "$0")/.." && pwd)/docs}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

shoot() {
    local screen=$1 file=$2
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$bin/pelox-emulator" --link "$work/link" \
        --commands "at 1500 grab $file; at 1700 quit" >"$work/log" 2>&1 &
    local pid=$!
    for _ in $(seq 200); do [ -e "$work/link" ] && break; sleep 0.02; done
    "$bin/pelox-emulator-screens" "$work/link" "$screen"
    wait "$pid"
    echo "wrote $file"
}

shoot player "$out/emulator-player.png"
shoot clock "$out/emulator-clock.png"
