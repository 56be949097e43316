#!/usr/bin/env bash
# Runs the installer test (Win32Installer.InstallRunFromProgramFilesUninstall: installs, the
# end-to-end run from the installed folder, uninstalls with and without the settings) ROUNDS
# times in a row in the Windows stage's prefix, and prints how many passed. Not part of ./dev
# test: it shows that the test does not flake. Run it after the Windows stage (which builds the
# cross build and makes the prefix).
#   tests/win32/installer-loop.sh [ROUNDS]   (default 20; PELOX_BUILD_DIR, PELOX_WIN64_BUILD_DIR
#                                             as for cmake/test-stage-windows.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
. "$top/tools/lib/harness.sh"
rounds=${1:-20}
native=${PELOX_BUILD_DIR:-$top/build}
cross=${PELOX_WIN64_BUILD_DIR:-$native/win64}
. "$top/cmake/wine-env.sh"
[ -f "$WINEPREFIX/system.reg" ] ||
    { say "no Wine prefix in $WINEPREFIX: run bash cmake/test-stage-windows.sh first"; exit 1; }

wineserver -k >/dev/null 2>&1 || true
wineserver -w
wineserver -p >>"$wine_dir/wineserver.log" 2>&1
at_exit wineserver -k
wineboot >>"$wine_dir/wineserver.log" 2>&1

passed=0
log=$wine_dir/installer-loop.log
: >"$log"
for ((round = 1; round <= rounds; round++)); do
    started=$(date +%s)
    if ctest --test-dir "$cross" -R '^Win32Installer\.' --output-on-failure >>"$log" 2>&1; then
        passed=$((passed + 1))
        result=passed
    else
        result=FAILED
    fi
    say "round $round: $result in $(($(date +%s) - started)) s"
done
say "$passed of $rounds rounds passed (log: $log)"
[ "$passed" -eq "$rounds" ]
