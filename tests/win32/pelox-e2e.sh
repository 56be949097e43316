#!/usr/bin/env bash
# End-to-end test of pelox.exe under Wine, run from the Windows zip unpacked into an empty folder
# (so a DLL or plugin missing from the zip fails it). The Linux display unit emulator serves the
# link that Wine maps to COM1 and presses the remote's keys; fakewinamp opens the player windows
# ("Winamp v2.x" with a scripted title and figures, "WMPlayerApp", "K!TV XP") and logs every
# message they receive. Checked:
#   - "pelox.exe /?" prints the usage and ends with status 0;
#   - without a Winamp window, and with Winamp but COM1 missing, pelox shows its message (the test
#     driver plugin answers it) and ends with status 0;
#   - the first cycle: clear, 'Y', level 255, the player screen with the title from the window
#     text, the time line and the stream figures;
#   - next track -> WM_COMMAND 40048 to Winamp; the TV mode key -> the picture's eight blocks,
#     then channel up -> WM_COMMAND 0x1010A to "K!TV XP"; the Media Player mode key -> the
#     picture, then play -> WM_COMMAND 0x18028 to "WMPlayerApp";
#   - closing the window (WM_CLOSE, as its close button does) ends pelox with status 0.
# The test driver (tests/app/driver) is found through QT_PLUGIN_PATH, which the stage sets in the
# Wine prefix's environment (Wine does not pass QT_* variables on).
# ZIP may also be a folder that holds pelox.exe (an installed Pelox), which is then run in place.
#   pelox-e2e.sh EMULATOR LINK WORKDIR ZIP FAKEWINAMP CLOSEWINDOW WINE
set -euo pipefail
emulator=$1 link=$2 work=$3 zip=$4 fakewinamp=$5 closewindow=$6 wine=$7
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../../tools/lib/harness.sh"
. "$here/fakewinamp-winamp.sh"
export WINEDEBUG=-all
unset WINEPATH # only the unpacked zip's own DLLs

fail() {
    echo "pelox-e2e: FAILED: $*" >&2
    failed=1
}
failed=0

rm -rf "$work"
mkdir -p "$work/unpacked" "$work/run" "$(dirname "$link")"
if [ -d "$zip" ]; then
    app=$zip # an installed Pelox, run where it is
else
    (cd "$work/unpacked" && cmake -E tar xf "$zip")
    app=$(find "$work/unpacked" -name pelox.exe -printf '%h\n' | head -1)
fi
[ -n "$app" ] && [ -f "$app/pelox.exe" ] || { say "no pelox.exe in $zip"; exit 1; }
# Pelox runs in its own scratch folder, on COM1 (no port in any PELOX.INI). Wine's user interface
# is in English, which would give the English texts: its PELOX.INI keeps the original ones. With
# PELOX_E2E_SETTINGS=caller the caller has put a PELOX.INI where Pelox finds it (with
# Language=fr) and none is written here, so that the caller's is the one in use.
cd "$work/run"
[ "${PELOX_E2E_SETTINGS:-}" = caller ] || printf '[General]\nLanguage=fr\n' >PELOX.INI

# Runs pelox.exe with the test driver answering its message box; sets run_status.
run_fatal() {
    local name=$1
    run_status=0
    PELOX_TEST_DRIVER_LOG=$work/$name.driver timeout 120 \
        "$wine" "$app/pelox.exe" -platform windows -plugin peloxtestdriver \
        >"$work/$name.out" 2>&1 || run_status=$?
}

expect_message() {
    local name=$1 text=$2
    if [ "$run_status" -ne 0 ]; then
        fail "$name: pelox ended with status $run_status, not 0"
    fi
    # The driver writes text lines the Windows way (CR LF).
    tr -d '\r' <"$work/$name.driver" >"$work/$name.log" 2>/dev/null || true
    if ! grep -qxF "message title=Pelox text=$text" "$work/$name.log"; then
        fail "$name: no message '$text'; the driver saw:"
        cat "$work/$name.log" >&2
    fi
    if grep -q '^shown maindialogImpl' "$work/$name.log"; then
        fail "$name: the main window opened"
    fi
    if grep -q 'Unhandled' "$work/$name.out"; then
        fail "$name: pelox crashed: $(grep -m1 Unhandled "$work/$name.out")"
    fi
}

start_fakewinamp() {
    "$wine" "$fakewinamp" exit-after 120000 log "$work/fakewinamp.log" "${fakewinamp_winamp[@]}" \
        window WMPlayerApp "Windows Media Player" window "K!TV XP" "K!TV XP" \
        >"$work/fakewinamp.out" 2>&1 &
    track $!
    wait_for 20 grep -q 'class=K!TV XP' "$work/fakewinamp.log" 2>/dev/null ||
        { say "fakewinamp did not open its windows"; exit 1; }
}

# 0. "/?" prints the usage as --help does, and ends with status 0 without opening anything.
help_status=0
timeout 60 "$wine" "$app/pelox.exe" '/?' >"$work/help.out" 2>&1 || help_status=$?
if [ "$help_status" -ne 0 ] || ! tr -d '\r' <"$work/help.out" | grep -q '^usage: pelox'; then
    fail "pelox.exe /? ended with status $help_status, printing: $(cat "$work/help.out")"
fi

# 1. No Winamp window (COM1 is never reached).
rm -f "$link"
run_fatal no-winamp
expect_message no-winamp 'Winamp Introuvable\nrelancez Winamp puis Pelox\n\n\nFERMETURE DE L'"'"'APPLICATION'

# 2. Winamp is there, COM1 is not (the link does not exist).
: >"$work/fakewinamp.log"
start_fakewinamp
run_fatal no-port
expect_message no-port 'Problème d'"'"'ouverture du port COM\nPort COM déjà ouvert\nou inexistant !\nModifier le port COM dans\ndans le fichier PELOX.INI'

# 3. The whole system. The first poll gets the next-track key whenever pelox starts; the later
# keys come at fixed times, by when pelox has long been polling (checked below).
keys_from=12000
emulator_start 5 "$emulator" "$link" "$work/emulator.out" --headless --exit-after 100000 --log \
    --ascii "$work/lcd.txt" --commands "at 0 hold 0x02730C00 1; at $keys_from hold 0x02100000 1;
        at $((keys_from + 3000)) hold 0x02120000 1; at $((keys_from + 6000)) hold 0x03900000 1;
        at $((keys_from + 9000)) hold 0x03930C00 1"

# Qt's default Windows font engine. The window's closing ends the worker's thread, then the
# application object: a crash in either shows up as "Unhandled" in pelox.out.
"$wine" "$app/pelox.exe" -platform windows >"$work/pelox.out" 2>&1 &
pelox_pid=$!
track "$pelox_pid"
# Wait for the last command (play, to the Media Player window), at most a minute.
last_command_or_ended() {
    tr -d '\r' <"$work/fakewinamp.log" | grep -q 'msg=0x0111 wParam=98344 .*class=WMPlayerApp$' ||
        ! kill -0 "$pelox_pid" 2>/dev/null
}
wait_for 60 last_command_or_ended || true
sleep 1 # the picture of the last mode and its last frames
"$wine" "$closewindow" "Qt - Winamp T" || fail "closewindow found no window of pelox's"
pelox_status=0
if timeout 30 tail --pid="$pelox_pid" -f /dev/null; then
    wait "$pelox_pid" || pelox_status=$?
    untrack "$pelox_pid"
    [ "$pelox_status" -eq 0 ] || fail "pelox ended with status $pelox_status after its window was closed"
else
    fail "pelox did not end once its window was closed"
    kill -KILL "$pelox_pid" 2>/dev/null || true
fi
grep -q 'Unhandled' "$work/pelox.out" && fail "pelox crashed: $(grep -m1 Unhandled "$work/pelox.out")"
emulator_stop
stop_tracked

# The frames, one line each: time, opcode and bytes; text frames decoded as T FONT ROW COL "TEXT".
awk 'function byte(hex) { return (index("0123456789ABCDEF", substr(hex, 1, 1)) - 1) * 16 \
                               + index("0123456789ABCDEF", substr(hex, 2, 1)) - 1 }
    /^#[0-9]/ {
        line = $2 " " substr($4, 2, 1)
        n = 0
        for (i = 5; i <= NF && $i != "->"; i++) bytes[n++] = $i
        if (line ~ / T$/) {
            text = ""
            for (i = 6; i < n - 1; i++) text = text sprintf("%c", byte(bytes[i]))
            line = line " " byte(bytes[3]) " " byte(bytes[4]) " " byte(bytes[5]) " \"" text "\""
        } else {
            for (i = 3; i < n - 1; i++) line = line " " bytes[i]
        }
        print line
    }' "$work/emulator.out" >"$work/frames.txt"
grep -c . "$work/frames.txt" >/dev/null || fail "the emulator logged no frame"

# The first cycle, up to the first key poll after the first stream line.
first=$(awk '{ print } / T 0 3 0 / { exit }' "$work/frames.txt")
expect_frame() {
    local what=$1 pattern=$2
    grep -qE "$pattern" <<<"$first" || fail "first cycle: no $what (pattern: $pattern)"
}
expect_frame "clear" '^[0-9.]+ C$'
expect_frame "display refresh" '^[0-9.]+ Y$'
expect_frame "level 255" '^[0-9.]+ F FF$'
expect_frame "title from the window text" \
    '^[0-9.]+ T 0 0 0 "Les Rita Mitsouko - Marcia Baila {8}"$'
expect_frame "time line" '^[0-9.]+ T 0 2 0 " 1:23/ 4:05"$'
expect_frame "stream figures" '^[0-9.]+ T 0 3 0 "192KBPS 44KHz ST"$'

# pelox was polling before the timed keys came.
first_poll=$(awk '$2 == "i" { print int($1); exit }' "$work/frames.txt")
if [ -z "$first_poll" ] || [ "$first_poll" -ge "$keys_from" ]; then
    fail "pelox's first key poll came at ${first_poll:-never} ms, after the keys began ($keys_from ms)"
fi

# The commands, in order, each to its window.
commands=$(tr -d '\r' <"$work/fakewinamp.log" |
    awk '/msg=0x0111 / { sub(/.*wParam=/, ""); sub(/ lParam.*class=/, " "); print }')
expected_commands=$'40048 Winamp v2.x\n65802 K!TV XP\n98344 WMPlayerApp'
if [ "$(grep -E '^(40048|65802|98344) ' <<<"$commands")" != "$expected_commands" ]; then
    fail "the commands that reached the windows were not next, channel up, play; fakewinamp saw:"
    echo "$commands" >&2
fi

# Eight picture blocks after each of the two mode keys: the TV's picture, then Media Player's.
# Each picture as one line of its blocks' bytes; the two must differ.
awk '$2 == "P" { $1 = ""; picture = picture $0; n++ }
     $2 != "P" && n { if (n == 8) print picture; picture = ""; n = 0 }' \
    "$work/frames.txt" >"$work/pictures.txt"
pictures=$(grep -c . "$work/pictures.txt" || true)
if [ "$pictures" -ne 2 ]; then
    fail "expected two pictures of eight blocks (TV, Media Player), found $pictures"
elif [ "$(sort -u "$work/pictures.txt" | grep -c .)" -ne 2 ]; then
    fail "the TV and Media Player pictures are the same"
fi

if [ "$failed" -ne 0 ]; then
    echo "pelox-e2e: logs in $work (frames.txt, fakewinamp.log, *.driver, *.out)" >&2
    exit 1
fi
echo "pelox-e2e: passed (frames: $(grep -c . "$work/frames.txt"), first key poll at $first_poll ms)"
