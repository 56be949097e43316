# shellcheck shell=bash
# The Wine environment of the Windows stage's tests, for the cross build folder $cross: its
# private prefix (wine/prefix), no debug channels, no Mono or Gecko, no Linux menu entries for
# shortcuts, no display, and the run-time DLLs of bin/ on WINEPATH. Sourced by
# cmake/test-stage-windows.sh and by scripts that rerun its tests (tests/win32/installer-loop.sh).
wine_dir=$cross/wine
export WINEPREFIX=$wine_dir/prefix WINEARCH=win64
export WINEDEBUG=-all                # no debug channels; also quiets Debian's wine32 hint
# Never offer to install Mono or Gecko; winemenubuilder would turn the installer's Start-menu
# shortcut into a menu entry of the Linux desktop, outside the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
# The run-time DLLs are copied into bin/ (cmake/Win64Deploy.cmake); a test program built into a
# folder of its own finds them through WINEPATH. The end-to-end test clears it: pelox.exe must
# find everything in the unpacked zip.
export WINEPATH="Z:${cross//\//\\}\\bin"
