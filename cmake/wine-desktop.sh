# shellcheck shell=bash
# wine_desktop_prefix PREFIX WORKDIR SIZE [REG_LINES]: makes the Wine prefix of a screenshot script
# (cmake/screenshot-windows.sh, cmake/screenshot-installer.sh): Wine's X11 driver drawing in one
# virtual desktop of SIZE (for example 600x370), no crash dialog, REG_LINES (more .reg text)
# added, booted with those settings. Exports WINEPREFIX and the quiet Wine variables, and ends
# the prefix's Wine processes when the script ends (the harness's at_exit). Its log is
# WORKDIR/wineboot.log.
wine_desktop_prefix() {
    local prefix=$1 work=$2 size=$3 extra=${4:-}
    export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    at_exit wineserver -k
    cat >"$work/settings.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]
"Graphics"="x11"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]
"Default"="$size"

[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]
"ShowCrashDialog"=dword:00000000
$extra
REG
    wineboot >"$work/wineboot.log" 2>&1
    wine regedit /S "Z:${work//\//\\}\\settings.reg" >>"$work/wineboot.log" 2>&1
    wineserver -k
    wineserver -w
    wineboot >>"$work/wineboot.log" 2>&1
}

# wine_desktop_window: the X window of Wine's virtual desktop, empty when there is none yet.
wine_desktop_window() { xwininfo -root -tree | awk '/Wine desktop/ { print $1; exit }'; }
