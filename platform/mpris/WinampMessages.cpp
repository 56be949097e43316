// The tables behind the Winamp-to-MPRIS mapping, and the look-ups that read them.
#include "WinampMessages.h"

namespace {
const WinampStatus Statuses[] = {
    { "Playing", 1, "" },
    { "Paused", 3, " [Paused]" },
    { "Stopped", 0, " [Stopped]" },
};

// Not part of MPRIS proper: the Xesam audio fields, which some players add to their metadata.
// Where a player leaves them out, the track's own file gives them. The bounds leave room above
// every real stream (DSD at 22.6 MHz, 45 Mbit/s).
const StreamFigure StreamFigures[] = {
    { 0, "xesam:audioSampleRate", 1000, 1000, 100000000, &TrackFileFigures::Figures::sampleRateHz,
        1000 },
    { 1, "xesam:audioBitrate", 10000, 1000, 1000000000, &TrackFileFigures::Figures::bitRateKbps,
        1 },
    { 2, "xesam:audioChannels", 0, 1, 255, &TrackFileFigures::Figures::channels, 1 },
};
} // namespace

const WinampStatus &findWinampStatus(const QString &playbackStatus)
{
    for (const WinampStatus &row : Statuses) {
        if (playbackStatus == QLatin1String(row.playbackStatus))
            return row;
    }
    return Statuses[2];
}

const StreamFigure *findStreamFigure(std::uintptr_t wParam)
{
    for (const StreamFigure &row : StreamFigures) {
        if (row.wParam == wParam)
            return &row;
    }
    return nullptr;
}
