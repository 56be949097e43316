#!/usr/bin/env bash
# The Windows installer under Wine, the way a user gets Pelox: a silent install (setup.exe /S)
# into the stage's prefix puts the zip's files, and only those, into Program Files\Pelox, with a
# Start-menu shortcut (target pelox.exe, working directory the user's profile) and an entry in
# the list of installed programs. The installed pelox.exe (a GUI-subsystem program) then passes
# the end-to-end test (pelox-e2e.sh) with its port taken from the user's %APPDATA%\Pelox\PELOX.INI:
# COM2 there, while COM1 is served by nobody. A silent uninstall then removes the installation
# folder, the shortcut and the entry, and leaves the user's PELOX.INI as it was. Before that, a
# Command Prompt's "pelox.exe 2> pelox.log" must catch Pelox's stderr line.
#   pelox-installer.sh INSTALLER ZIP EMULATOR COM2LINK COM1LINK WORKDIR FAKEWINAMP CLOSEWINDOW
#                      READSHORTCUT OBJDUMP WINE
set -euo pipefail
installer=$1 zip=$2 emulator=$3 link=$4 com1_link=$5 work=$6 fakewinamp=$7 closewindow=$8
readshortcut=$9 objdump=${10} wine=${11}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tools/lib/harness.sh"
export WINEDEBUG=-all

failed=0
fail() {
    echo "pelox-installer: FAILED: $*" >&2
    failed=1
}

# Windows values as the prefix has them, without the CR that Wine's console programs end lines with.
windows_var() { "$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelox'
reg_value() {
    "$wine" reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 \{1,\}REG_[A-Z_]* \{1,\}//p"
}
subsystem() { "$objdump" -p "$1" | sed -n 's/^Subsystem[[:space:]]*//p'; }

install_dir_win="$(windows_var ProgramFiles)\\Pelox"
menu_dir_win="$(windows_var ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs\\Pelox"
user_ini_win="$(windows_var APPDATA)\\Pelox\\PELOX.INI"
install_dir=$(unix_path "$install_dir_win")
menu_dir=$(unix_path "$menu_dir_win")
user_ini=$(unix_path "$user_ini_win")
[ -n "$install_dir" ] && [ -n "$menu_dir" ] && [ -n "$user_ini" ] ||
    { echo "pelox-installer: Wine did not name the prefix's folders" >&2; exit 1; }

# A fresh start: nothing of an earlier run's Pelox, no unit on COM1.
rm -rf "$work" "$install_dir" "$menu_dir"
"$wine" reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
rm -f "$com1_link"
mkdir -p "$work/zip" "$(dirname "$user_ini")"
(cd "$work/zip" && cmake -E tar xf "$zip")

say "installing $(basename "$installer") ($(du -k "$installer" | cut -f1) KiB) with /S"
started=$(date +%s)
status=0
timeout 120 "$wine" "$installer" /S || status=$?
[ "$status" -eq 0 ] || fail "the installer ended with status $status"
[ -f "$install_dir/pelox.exe" ] || { fail "no pelox.exe in $install_dir_win"; exit 1; }
say "installed into $install_dir_win in $(($(date +%s) - started)) s"

# The zip's files, and the uninstaller.
(cd "$work/zip"/* && find . -type f | sort) >"$work/zip-files.txt"
(cd "$install_dir" && find . -type f | sort) >"$work/installed-files.txt"
if ! diff <(cat "$work/zip-files.txt" - <<<"./Uninstall.exe" | sort) "$work/installed-files.txt" \
    >"$work/files.diff"; then
    fail "the installed files are not the zip's files and Uninstall.exe:"
    cat "$work/files.diff" >&2
fi
say "$(grep -c . "$work/installed-files.txt") files installed, the zip's $(grep -c . "$work/zip-files.txt") and Uninstall.exe"
installed_subsystem=$(subsystem "$install_dir/pelox.exe")
say "installed pelox.exe: Subsystem $installed_subsystem"
grep -q '(Windows GUI)' <<<"$installed_subsystem" || fail "the installed pelox.exe is not a GUI program"

# The Start-menu shortcut, as the shell reads it.
shortcut=$("$wine" "$readshortcut" "$menu_dir_win\\Pelox.lnk" 2>&1 | tr -d '\r') ||
    fail "no readable shortcut $menu_dir_win\\Pelox.lnk: $shortcut"
say "shortcut $menu_dir_win\\Pelox.lnk: $(echo $shortcut)"
target=$(sed -n 's/^target=//p' <<<"$shortcut")
[ "${target,,}" = "${install_dir_win,,}\\pelox.exe" ] || fail "the shortcut starts '$target'"
grep -qxF 'workdir=%USERPROFILE%' <<<"$shortcut" || fail "the shortcut does not start in the user's profile"

# The entry in the list of installed programs.
for name in DisplayName DisplayVersion UninstallString QuietUninstallString; do
    say "uninstall entry $name: $(reg_value $name)"
done
[ "$(reg_value DisplayName)" = Pelox ] || fail "no uninstall entry named Pelox"
[ "$(reg_value UninstallString)" = "\"$install_dir_win\\Uninstall.exe\"" ] ||
    fail "the uninstall entry does not name $install_dir_win\\Uninstall.exe"

# The end-to-end test from Program Files, on the port the user's PELOX.INI names.
# Language=fr as the end-to-end test's own file has it, which it does not write here.
printf '[General]\r\nLanguage=fr\r\n[Serial]\r\nPort=COM2\r\n' >"$user_ini"
cp "$user_ini" "$work/user-ini.before"
say "settings in $user_ini_win: Language=fr, Port=COM2"
if PELOX_E2E_SETTINGS=caller bash "$here/pelox-e2e.sh" "$emulator" "$link" "$work/e2e" "$install_dir" "$fakewinamp" \
    "$closewindow" "$wine"; then
    say "the installed pelox.exe passed the end-to-end test on COM2"
else
    fail "the installed pelox.exe failed the end-to-end test (logs in $work/e2e)"
fi

# Pelox's own stderr lines reach a Command Prompt's redirection (README-Windows.txt says so), from
# the GUI program too: with Winamp there and COM2 unplugged, Pelox writes why it cannot open the
# port, then shows its message (answered by the test driver) and ends.
rm -f "$link"
mkdir -p "$work/redirect"
printf '"%s\\pelox.exe" -platform windows -plugin peloxtestdriver 2> pelox.log\r\n' \
    "$install_dir_win" >"$work/redirect/run.bat"
"$wine" "$fakewinamp" exit-after 60000 log "$work/redirect/fakewinamp.log" \
    window "Winamp v2.x" "1. Pelox - Redirect - Winamp" >/dev/null 2>&1 &
fakewinamp_pid=$!
track "$fakewinamp_pid"
wait_for 20 grep -q 'class=Winamp v2.x' "$work/redirect/fakewinamp.log" 2>/dev/null ||
    fail "fakewinamp opened no Winamp window"
(cd "$work/redirect" && PELOX_TEST_DRIVER_LOG=$work/redirect/driver.log timeout 60 \
    "$wine" cmd /c run.bat >/dev/null 2>&1) || fail "cmd /c run.bat ended with status $?"
redirected() { grep -qE 'pelox: cannot open the serial port "?COM2' "$work/redirect/pelox.log" 2>/dev/null; }
wait_for 30 redirected || true
stop_tracked
if redirected; then
    say "pelox.exe 2> pelox.log in a Command Prompt: $(tr -d '\r' <"$work/redirect/pelox.log")"
else
    fail "pelox.exe 2> pelox.log caught no line of Pelox's: $(cat "$work/redirect/pelox.log" 2>&1)"
fi

# The uninstaller copies itself away and returns at once: wait for the folder to go.
say "uninstalling with /S"
started=$(date +%s)
timeout 60 "$wine" "$install_dir/Uninstall.exe" /S || fail "the uninstaller ended with status $?"
gone() { [ ! -e "$1" ]; }
if ! wait_for 60 gone "$install_dir"; then
    fail "$install_dir_win is still there after the uninstall: $(cd "$install_dir" && find . | head)"
else
    say "$install_dir_win removed in $(($(date +%s) - started)) s"
fi
[ -e "$menu_dir" ] && fail "the Start-menu folder $menu_dir_win is still there"
"$wine" reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstall entry is still there"
if cmp -s "$work/user-ini.before" "$user_ini"; then
    say "the user's $user_ini_win is still there, unchanged"
else
    fail "the user's $user_ini_win was removed or changed by the uninstall"
fi
rm -f "$user_ini"
rmdir "$(dirname "$user_ini")" 2>/dev/null || true

[ "$failed" -eq 0 ] || exit 1
say "passed"
