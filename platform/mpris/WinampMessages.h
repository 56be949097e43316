// WinampMessages: the data that maps Winamp's queries onto MPRIS: the MPRIS playback statuses
// with Winamp's status number and title marker, and the metadata keys of the stream figures.
// (Winamp's commands are in its face's table, Faces.cpp.)
#pragma once

#include "TrackFileFigures.h"

#include <QString>

#include <cstdint>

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
    std::int64_t maxValue; // larger values are nonsense and count as unknown
    int TrackFileFigures::Figures::*fileFigure; // the figure read from the track's file...
    int fileDivisor; // ...divided by this for Winamp's unit
};

// The row of an MPRIS PlaybackStatus; an unknown status counts as Stopped.
const WinampStatus &findWinampStatus(const QString &playbackStatus);
// nullptr for a wParam of 126 that has no figure.
const StreamFigure *findStreamFigure(std::uintptr_t wParam);
