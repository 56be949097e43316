// WinampMessages: the data that maps Winamp's window messages onto MPRIS. One row per Winamp
// command (WM_COMMAND) with the Player method that does the same, the MPRIS playback statuses
// with Winamp's status number and title marker, and the metadata keys of the stream figures.
#pragma once

#include <QString>

#include <cstdint>

struct WinampCommand
{
    unsigned command; // Winamp's command number, the low 16 bits of wParam
    const char *method; // org.mpris.MediaPlayer2.Player method
    std::int64_t seekUs; // Seek's offset; only for method "Seek"
};

struct WinampStatus
{
    const char *playbackStatus; // MPRIS PlaybackStatus
    int status; // Winamp's answer to WM_USER 104
    const char *titleMarker; // appended to the window text after " - Winamp"
};

struct StreamFigure
{
    std::uintptr_t wParam; // of WM_USER 126
    const char *metadataKey; // where a player publishes the figure, if it does
    std::int64_t scaleFrom; // values from here up are in the smaller unit (Hz, bit/s)...
    int divisor; // ...and are divided by this to give Winamp's unit (kHz, kbit/s)
};

// nullptr for a command with no MPRIS counterpart (40023, 40165) or an unknown number.
const WinampCommand *findWinampCommand(unsigned command);
// The row of an MPRIS PlaybackStatus; an unknown status counts as Stopped.
const WinampStatus &findWinampStatus(const QString &playbackStatus);
// nullptr for a wParam of 126 that has no figure.
const StreamFigure *findStreamFigure(std::uintptr_t wParam);
