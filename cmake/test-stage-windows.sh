#!/usr/bin/env bash
# The Windows stage of ./dev test: builds Pelox for Windows with mingw-w64 against a Qt built for
# Windows from Debian's source (cmake/qt-win64.sh, cached outside the tree), packs the zip
# (<native build>/pelox-<version>-win64.zip) and the installer (<native build>/pelox-<version>-
# win64-setup.exe, with NSIS), checks that pelox.exe is a GUI-subsystem program and that every
# program and DLL in the zip imports one C++ runtime and finds every DLL it imports, and runs the
# tests through Wine in a private prefix inside the cross build folder: the Qt-free and Qt
# suites, the end-to-end test of pelox.exe from the unpacked zip, and the installer's silent
# install, end-to-end run from Program Files and silent uninstall. Wine draws nothing (the null
# graphics driver; window messages still work) and makes no Linux menu entries for shortcuts;
# COM1 and COM2 are mapped to pseudo-terminal links that the native build's emulator serves (COM12
# to COM1's link too, for a port above COM9) and COM9 to a path that does not exist, so the machine's own serial ports are never opened. The
# Wine server's output goes to wine/wineserver.log; every Wine process of the prefix is ended at
# the end.
#   PELOX_BUILD_DIR        the native build (default build/); its bin/pelox-emulator is the peer
#   PELOX_WIN64_BUILD_DIR  the cross build (default <native build>/win64)
#   PELOX_JOBS             parallel jobs for the builds and ctest (default: every core)
#   PELOX_SKIP_WINDOWS=1   skip this stage (quick local runs; CI never sets it)
#   PELOX_QT_WIN64_SOURCE  see cmake/qt-win64.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
native=${PELOX_BUILD_DIR:-$top/build}
cross=${PELOX_WIN64_BUILD_DIR:-$native/win64}
jobs=${PELOX_JOBS:-$(nproc 2>/dev/null || echo 2)}
started=$(date +%s)

. "$top/tools/lib/harness.sh"
say() { echo "test-stage-windows: $*"; }

if [ "${PELOX_SKIP_WINDOWS:-}" = 1 ]; then
    say "SKIPPED (PELOX_SKIP_WINDOWS=1)"
    exit 0
fi

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump wine wineserver wineboot ninja \
    wrestool icotool; do
    command -v "$tool" >/dev/null || { say "$tool is missing (./dev deps installs it)" >&2; exit 1; }
done
emulator=$native/bin/pelox-emulator
if [ ! -x "$emulator" ]; then
    say "WARNING: $emulator is missing, so the serial tests on COM1 are NOT run" >&2
    emulator=
fi

. "$top/cmake/wine-env.sh"
link=$wine_dir/com1.link
link2=$wine_dir/com2.link
mkdir -p "$wine_dir"
server_log=$wine_dir/wineserver.log
: >"$server_log"
cleanup() { wineserver -k >/dev/null 2>&1 || true; }
at_exit cleanup

qt=$(PELOX_JOBS=$jobs bash "$top/cmake/qt-win64.sh") || {
    say "FAILED: no Qt for Windows, so pelox.exe cannot be built and tested (see above)" >&2
    exit 1
}
say "Qt for Windows in $qt (after $(($(date +%s) - started)) s)"

say "building the Windows programs in $cross"
qt_toolchain=$qt/lib/cmake/Qt6/qt.toolchain.cmake
# A cross build configured with another toolchain (an older Qt, or none) starts afresh.
if [ -f "$cross/CMakeCache.txt" ] &&
    ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$qt_toolchain" "$cross/CMakeCache.txt"; then
    rm -rf "$cross/CMakeCache.txt" "$cross/CMakeFiles"
fi
cmake -S "$top" -B "$cross" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$top/cmake/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE="${PELOX_BUILD_TYPE:-RelWithDebInfo}" -DPELOX_ZIP_DIR="$native" \
    -DPELOX_NATIVE_EMULATOR="$emulator" -DPELOX_WINE_COM1_LINK="$link" \
    -DPELOX_WINE_COM2_LINK="$link2" >"$wine_dir/configure.log" 2>&1 || {
    tail -40 "$wine_dir/configure.log" >&2
    exit 1
}
cmake --build "$cross" -j "$jobs" >"$wine_dir/build.log" 2>&1 || {
    grep -E -B2 -A8 'error|FAILED' "$wine_dir/build.log" | tail -60 >&2
    exit 1
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$cross/CMakeCache.txt")
zip=$native/pelox-$version-win64.zip
[ -f "$zip" ] || { say "the build made no $zip" >&2; exit 1; }
installer=$native/pelox-$version-win64-setup.exe
[ -f "$installer" ] || { say "the build made no $installer" >&2; exit 1; }
say "built after $(($(date +%s) - started)) s"

# The prefix: created once, its settings written on every run (the link path follows the folder).
wineserver -k >/dev/null 2>&1 || true
fresh=reused
[ -f "$WINEPREFIX/system.reg" ] || fresh=created
# Wine passes no QT_* variable on from Linux: the offscreen platform's fonts (the Qt suites) and
# the test driver plugin's folder (the end-to-end test) are set in the prefix's environment.
fonts=/usr/share/fonts/truetype/dejavu
plugins=$cross/tests/app/plugins
windows_path() { echo "Z:$1" | sed 's|/|\\\\|g'; } # as a .reg file writes it: Z:\\usr\\...
cat >"$wine_dir/settings.reg" <<REG
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Wine\\Drivers]
"Graphics"="null"

[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\\Environment]
"QT_QPA_FONTDIR"="$(windows_path "$fonts")"
"QT_PLUGIN_PATH"="$(windows_path "$plugins")"

[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]
"COM1"="$link"
"COM2"="$link2"
"COM9"="$wine_dir/no-such-port"
"COM12"="$link"
REG
reg_file=$wine_dir/settings.reg
wine regedit /S "Z:${reg_file//\//\\}" >>"$server_log" 2>&1 # Z: is the Unix root
wineserver -k >/dev/null 2>&1 || true
wineserver -w

# One persistent server for the whole run, its services started here so that their output goes
# to the log too. The serial ports are (re)made at start-up: COM1 must now be the link.
wineserver -p >>"$server_log" 2>&1
wineboot >>"$server_log" 2>&1
# The port links are made by Wine's mount manager, a service that may still be at it when
# wineboot returns.
com_mapped() { [ "$(readlink "$WINEPREFIX/dosdevices/com1")" = "$link" ] &&
    [ "$(readlink "$WINEPREFIX/dosdevices/com12")" = "$link" ]; }
if ! wait_for 30 com_mapped; then
    say "COM1 and COM12 are not mapped to $link; not running the serial tests on another port" >&2
    exit 1
fi
say "Wine prefix $fresh, ready after $(($(date +%s) - started)) s"

# One C++ runtime per process: pelox.exe and the Qt DLLs all import libstdc++-6.dll (none holds a
# copy of its own), and every DLL that a file of the zip imports is in the zip or in Windows
# (the prefix's system32).
imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }
unpacked=$wine_dir/zip-check
rm -rf "$unpacked" && mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$zip")
system32=$WINEPREFIX/drive_c/windows/system32
imports_ok=1
while IFS= read -r file; do
    name=${file#"$unpacked"/}
    list=$(imports "$file")
    case $(basename "$file") in
    pelox.exe | Qt6*.dll | qwindows.dll)
        grep -qixF libstdc++-6.dll <<<"$list" ||
            { say "FAILED: $name does not import libstdc++-6.dll" >&2; imports_ok=0; } ;;
    esac
    while IFS= read -r dll; do
        # API sets (api-ms-win-*) name no file: the loader maps them onto system DLLs.
        case ${dll,,} in '' | api-ms-win-* | ext-ms-win-*) continue ;; esac
        if ! find "$(dirname "$file")" "$(dirname "$(dirname "$file")")" -maxdepth 1 \
            -iname "$dll" | grep -q . && ! find "$system32" -maxdepth 1 -iname "$dll" | grep -q .; then
            say "FAILED: $name imports $dll, which is neither in the zip nor in Windows" >&2
            imports_ok=0
        fi
    done <<<"$list"
    echo "$name: $(echo $list)"
done < <(find "$unpacked" -iname '*.exe' -o -iname '*.dll' | sort) >"$wine_dir/imports.txt"
say "imports of pelox.exe: $(grep '/pelox.exe:' "$wine_dir/imports.txt" | cut -d: -f2-)"
[ "$imports_ok" = 1 ] || exit 1
say "zip $(basename "$zip"): $(du -k "$zip" | cut -f1) KiB, $(find "$unpacked" -type f | wc -l) files," \
    "every import found (list: $wine_dir/imports.txt)"
say "installer $(basename "$installer"): $(du -k "$installer" | cut -f1) KiB"

# The resources of pelox.exe and of the installer, the licence, the user guide and a notice for
# every DLL shipped.
bash "$top/cmake/check-windows-package.sh" "$(find "$unpacked" -name pelox.exe -printf '%h\n' | head -1)" \
    "$installer" "$version" | tee "$wine_dir/package-check.txt" || exit 1

# A GUI-subsystem program: started from Explorer or the Start menu it opens no console window.
subsystem=$(x86_64-w64-mingw32-objdump -p "$(find "$unpacked" -name pelox.exe | head -1)" |
    sed -n 's/^Subsystem[[:space:]]*//p')
say "pelox.exe in the zip: Subsystem $subsystem"
if ! grep -q '(Windows GUI)' <<<"$subsystem"; then
    say "FAILED: the zip's pelox.exe is not a Windows GUI program" >&2
    exit 1
fi

# No thread_local object with a destructor in pelox.exe: mingw-w64's GCC frees a thread's
# emulated TLS block before it runs those destructors, so they write into freed memory when the
# thread ends (the worker's thread, at exit). Such an object registers its destructor through
# __cxa_thread_atexit, which the C runtime then links in; the zip's copy is stripped, so the
# build's own is looked at.
symbols=$(x86_64-w64-mingw32-nm "$cross/bin/pelox.exe")
if grep -qw __cxa_thread_atexit <<<"$symbols"; then
    say "FAILED: pelox.exe links __cxa_thread_atexit: a thread_local object with a destructor" \
        "would be destroyed on freed memory when its thread ends" >&2
    exit 1
fi

status=0
ctest --test-dir "$cross" --output-on-failure -j "$jobs" --timeout 120 2>&1 |
    tee "$wine_dir/ctest.log" || status=$?
# The tests docs/differences.md cites, the Windows suites' included, against both builds.
bash "$top/tests/docs/cited-tests.sh" "$top/docs/differences.md" "$native" "$cross" || status=1
say "Windows stage took $(($(date +%s) - started)) s (prefix $fresh)"
exit "$status"
