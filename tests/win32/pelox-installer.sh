#!/usr/bin/env bash
# The Windows installer under Wine, the way a user gets Pelox. A silent install (setup.exe /S
# /D=C:\Tools\Pelox) into a folder of the user's choosing, then a second silent install without a
# folder: it must go to the same folder (the uninstall entry's InstallLocation), replacing the
# first in place, so one copy is there, holding the zip's files and Uninstall.exe only, with a
# Start-menu folder (Pelox, started in the user's profile, and the user guide) and an uninstall
# entry with its location, icon, size, publisher and NoModify/NoRepair. A silent install over a
# newer version is refused and leaves it alone. The installed pelox.exe (a GUI-subsystem program)
# then passes the end-to-end test (pelox-e2e.sh) with its port taken from the user's
# %APPDATA%\Pelox\PELOX.INI: COM2 there, while COM1 is served by nobody; and a Command Prompt's
# "pelox.exe 2> pelox.log" must catch Pelox's stderr line. A silent uninstall, waited for until
# its process has ended, then removes the folder, the shortcuts and the entry, and leaves the
# user's PELOX.INI and login Run value as they were; a third install goes to Program Files again,
# and a silent uninstall with /RemoveSettings (the checkbox "also remove my settings") removes
# those two as well, and nothing else of the user's.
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

default_dir_win="$(windows_var ProgramFiles)\\Pelox"
install_dir_win='C:\Tools\Pelox'
menu_dir_win="$(windows_var ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs\\Pelox"
user_ini_win="$(windows_var APPDATA)\\Pelox\\PELOX.INI"
install_dir=$(unix_path "$install_dir_win")
default_dir=$(unix_path "$default_dir_win")
menu_dir=$(unix_path "$menu_dir_win")
user_ini=$(unix_path "$user_ini_win")
[ -n "$install_dir" ] && [ -n "$default_dir" ] && [ -n "$menu_dir" ] && [ -n "$user_ini" ] ||
    { echo "pelox-installer: Wine did not name the prefix's folders" >&2; exit 1; }

# A fresh start: nothing of an earlier run's Pelox, no unit on COM1.
rm -rf "$work" "$install_dir" "$default_dir" "$menu_dir"
"$wine" reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
rm -f "$com1_link"
mkdir -p "$work/zip" "$(dirname "$user_ini")"
(cd "$work/zip" && cmake -E tar xf "$zip")

# install [ARG...]: runs the installer silently with those arguments; sets install_status.
install() {
    install_status=0
    timeout 120 "$wine" "$installer" /S "$@" || install_status=$?
}

say "installing $(basename "$installer") ($(du -k "$installer" | cut -f1) KiB) with /S /D=$install_dir_win"
started=$(date +%s)
install "/D=$install_dir_win"
[ "$install_status" -eq 0 ] || fail "the first install ended with status $install_status"
[ -f "$install_dir/pelox.exe" ] || { fail "no pelox.exe in $install_dir_win"; exit 1; }
say "installed into $install_dir_win in $(($(date +%s) - started)) s"
say "installing again with /S alone"
install
[ "$install_status" -eq 0 ] || fail "the second install ended with status $install_status"
[ -e "$default_dir" ] && fail "the second install made a second copy in $default_dir_win"
[ "$(reg_value InstallLocation)" = "$install_dir_win" ] ||
    fail "after the second install the entry's InstallLocation is '$(reg_value InstallLocation)'"
say "the second install went to $install_dir_win too; $default_dir_win does not exist"

# The zip's files, and the uninstaller.
(cd "$work/zip"/* && find . -type f | sort) >"$work/zip-files.txt"
(cd "$install_dir" && find . -type f | sort) >"$work/installed-files.txt"
if ! diff <(cat "$work/zip-files.txt" - <<<"./Uninstall.exe" | sort) "$work/installed-files.txt" \
    >"$work/files.diff"; then
    fail "the installed files are not the zip's files and Uninstall.exe:"
    cat "$work/files.diff" >&2
fi
while IFS= read -r file; do
    cmp -s "$work/zip"/*/"$file" "$install_dir/$file" || fail "the installed $file is not the zip's"
done <"$work/zip-files.txt"
say "$(grep -c . "$work/installed-files.txt") files installed, the zip's $(grep -c . "$work/zip-files.txt") and Uninstall.exe"
say "wrestool -l of the installed pelox.exe: $(wrestool -l "$install_dir/pelox.exe" 2>&1 |
    sed -n 's/.*\[\(type=[a-z_]*\).*/\1/p; s/.*--type=24 .*/manifest/p' | sort | uniq -c | tr -s ' \n' ' ')"
installed_subsystem=$(subsystem "$install_dir/pelox.exe")
say "installed pelox.exe: Subsystem $installed_subsystem"
grep -q '(Windows GUI)' <<<"$installed_subsystem" || fail "the installed pelox.exe is not a GUI program"

# The Start-menu folder, as the shell reads its shortcuts: Pelox, and the user guide.
menu_entries=$(cd "$menu_dir" 2>/dev/null && LC_ALL=C ls | tr '\n' ';')
say "Start-menu folder $menu_dir_win: $menu_entries"
[ "$menu_entries" = "Pelox user guide.lnk;Pelox.lnk;" ] ||
    fail "the Start-menu folder does not hold exactly Pelox and Pelox user guide"
shortcut=$("$wine" "$readshortcut" "$menu_dir_win\\Pelox.lnk" 2>&1 | tr -d '\r') ||
    fail "no readable shortcut $menu_dir_win\\Pelox.lnk: $shortcut"
say "shortcut Pelox.lnk: $(echo $shortcut)"
target=$(sed -n 's/^target=//p' <<<"$shortcut")
[ "${target,,}" = "${install_dir_win,,}\\pelox.exe" ] || fail "the shortcut starts '$target'"
grep -qxF 'workdir=%USERPROFILE%' <<<"$shortcut" || fail "the shortcut does not start in the user's profile"
guide=$("$wine" "$readshortcut" "$menu_dir_win\\Pelox user guide.lnk" 2>&1 | tr -d '\r') ||
    fail "no readable shortcut to the user guide: $guide"
say "shortcut Pelox user guide.lnk: $(echo $guide)"
[ "$(sed -n 's/^target=//p' <<<"$guide" | tr 'A-Z' 'a-z')" = "${install_dir_win,,}\\doc\\user-guide.html" ] ||
    fail "the user guide's shortcut does not open doc\\user-guide.html"
[ -s "$install_dir/doc/user-guide.html" ] || fail "no user guide in $install_dir_win\\doc"

# The entry in the list of installed programs.
for name in DisplayName DisplayVersion Publisher InstallLocation DisplayIcon EstimatedSize \
    NoModify NoRepair URLInfoAbout UninstallString QuietUninstallString; do
    say "uninstall entry $name: $(reg_value $name)"
done
[ "$(reg_value DisplayName)" = Pelox ] || fail "no uninstall entry named Pelox"
[ "$(reg_value UninstallString)" = "\"$install_dir_win\\Uninstall.exe\"" ] ||
    fail "the uninstall entry does not name $install_dir_win\\Uninstall.exe"
[ "$(reg_value DisplayIcon)" = "$install_dir_win\\pelox.exe,0" ] || fail "the entry's icon is not pelox.exe's"
[ -n "$(reg_value Publisher)" ] || fail "the entry names no publisher"
[ "$(reg_value NoModify)" = 0x1 ] && [ "$(reg_value NoRepair)" = 0x1 ] ||
    fail "the entry offers to modify or repair"
[ -z "$(reg_value URLInfoAbout)" ] || fail "the entry links a page, and Pelox has none"
size_kib=$(($(reg_value EstimatedSize)))
on_disk=$(du -sk "$install_dir" | cut -f1)
[ "$size_kib" -gt $((on_disk * 9 / 10)) ] && [ "$size_kib" -lt $((on_disk * 11 / 10)) ] ||
    fail "the entry's EstimatedSize, $size_kib KiB, is not the folder's $on_disk KiB"

# A newer Pelox is replaced only when the user says so: a silent install refuses.
"$wine" reg add "$uninstall_key" /v DisplayVersion /d 99.0 /f >/dev/null 2>&1
install
[ "$install_status" -ne 0 ] || fail "a silent install over Pelox 99.0 went ahead"
[ "$(reg_value DisplayVersion)" = 99.0 ] && [ -f "$install_dir/pelox.exe" ] ||
    fail "the refused install changed the installed Pelox"
say "a silent install over Pelox 99.0 was refused (status $install_status), the installed one kept"
"$wine" reg add "$uninstall_key" /v DisplayVersion /d "$(sed -n 's/.*pelox-\(.*\)-win64-setup.exe/\1/p' <<<"$installer")" /f >/dev/null 2>&1

# The end-to-end test from the installation folder, on the port the user's PELOX.INI names.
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

# The uninstaller copies itself into %TEMP%\~nsuN.tmp, starts that copy (which removes the files)
# and returns at once: what is looked at afterwards is looked at once the copy's process of this
# Wine prefix has ended.
uninstaller_running() {
    local pid
    for pid in $(pgrep -f '\\~nsu[^\\]*\.tmp\\' || true); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=${WINEPREFIX:-$HOME/.wine}" && return 0
    done
    return 1
}
uninstaller_ended() { ! uninstaller_running; }
# uninstall FOLDER_WIN [ARG...]: the entry's UninstallString, silent, with those arguments.
uninstall() {
    local folder_win=$1 status=0
    shift
    say "uninstalling $folder_win with /S $*"
    started=$(date +%s)
    timeout 60 "$wine" "$(unix_path "$folder_win")/Uninstall.exe" /S "$@" || status=$?
    [ "$status" -eq 0 ] || fail "the uninstaller ended with status $status"
    if wait_for 60 uninstaller_ended; then
        say "the uninstaller ended after $(($(date +%s) - started)) s"
    else
        fail "the uninstaller was still running after 60 s"
    fi
}
# expect_uninstalled FOLDER FOLDER_WIN: nothing of Pelox's is left but what the user made.
expect_uninstalled() {
    if [ -e "$1" ]; then
        fail "$2 is still there after the uninstall: $(cd "$1" && find . | head)"
    fi
    if [ -e "$menu_dir" ]; then
        fail "the Start-menu folder $menu_dir_win is still there"
    fi
    if "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then
        fail "the uninstall entry is still there"
    fi
    say "$2, the Start-menu folder and the uninstall entry are gone"
}
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
run_value() { "$wine" reg query "$run_key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 \{1,\}REG_SZ \{1,\}//p"; }

# Starting with Windows turned on, as the settings dialog does it, beside another program's login
# entry.
"$wine" reg add "$run_key" /v Pelox /d "\"$install_dir_win\\pelox.exe\" --wait-for-player --hidden" /f >/dev/null 2>&1
"$wine" reg add "$run_key" /v OtherProgram /d 'C:\other.exe' /f >/dev/null 2>&1
printf 'kept\r\n' >"$(dirname "$user_ini")/notes.txt"
uninstall "$install_dir_win"
expect_uninstalled "$install_dir" "$install_dir_win"
if cmp -s "$work/user-ini.before" "$user_ini"; then
    say "the user's $user_ini_win is still there, unchanged"
else
    fail "the user's $user_ini_win was removed or changed by the uninstall"
fi
[ -n "$(run_value Pelox)" ] || fail "the uninstall removed the login Run value Pelox"

# Once more, to Program Files now that no Pelox is installed, and away with the settings.
install
[ "$install_status" -eq 0 ] && [ -f "$default_dir/pelox.exe" ] ||
    fail "the third install (status $install_status) put no pelox.exe into $default_dir_win"
uninstall "$default_dir_win" /RemoveSettings
expect_uninstalled "$default_dir" "$default_dir_win"
[ -e "$user_ini" ] && fail "the uninstall with /RemoveSettings left $user_ini_win"
[ -n "$(run_value Pelox)" ] && fail "the uninstall with /RemoveSettings left the login Run value"
[ -f "$(dirname "$user_ini")/notes.txt" ] && [ -n "$(run_value OtherProgram)" ] ||
    fail "the uninstall with /RemoveSettings removed something else of the user's"
say "with /RemoveSettings: $user_ini_win and the Run value Pelox removed, the rest kept"
"$wine" reg delete "$run_key" /v OtherProgram /f >/dev/null 2>&1 || true
rm -f "$user_ini" "$(dirname "$user_ini")/notes.txt"
rmdir "$(dirname "$user_ini")" 2>/dev/null || true

[ "$failed" -eq 0 ] || exit 1
say "passed"
