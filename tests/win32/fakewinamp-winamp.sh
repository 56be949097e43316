# shellcheck shell=bash
# The Winamp window that fakewinamp opens for the end-to-end test of pelox.exe
# (tests/win32/pelox-e2e.sh) and for the Windows screenshot (cmake/screenshot-windows.sh), as
# fakewinamp directives: its window text (playlist entry 7, its title, " - Winamp") and its
# answers to Pelox's WM_USER queries: playing (104), at 83,000 ms (105, 0) of 245 s (105, 1), the
# playlist position 6 (125), 44 kHz (126, 0), 192 kbit/s (126, 1), stereo (126, 2). The
# end-to-end test checks the screen these give (" 1:23/ 4:05", "192KBPS 44KHz ST").
#   . tests/win32/fakewinamp-winamp.sh; wine fakewinamp.exe ... "${fakewinamp_winamp[@]}"
fakewinamp_winamp=(
    window "Winamp v2.x" "7. Les Rita Mitsouko - Marcia Baila - Winamp"
    answer 0 104 1 answer 0 105 83000 answer 1 105 245 answer 0 125 6
    answer 0 126 44 answer 1 126 192 answer 2 126 2
)
