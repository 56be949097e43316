// The tables behind the Winamp-to-MPRIS mapping, and the look-ups that read them.
#include "WinampMessages.h"

namespace {
// Winamp's play (40045) starts or resumes; its pause button (40046) toggles between paused and
// playing, which is MPRIS PlayPause (MPRIS Pause would leave a paused player paused for good).
// 40023 and 40165 have no MPRIS counterpart and are not listed: they do nothing.
const WinampCommand Commands[] = {
    { 40044, "Previous", 0 },
    { 40045, "Play", 0 },
    { 40046, "PlayPause", 0 },
    { 40047, "Stop", 0 },
    { 40048, "Next", 0 },
    { 40060, "Seek", 5000000 },
    { 40061, "Seek", -5000000 },
};

const WinampStatus Statuses[] = {
    { "Playing", 1, "" },
    { "Paused", 3, " [Paused]" },
    { "Stopped", 0, " [Stopped]" },
};

// Not part of MPRIS proper: the Xesam audio fields, which some players add to their metadata.
const StreamFigure StreamFigures[] = {
    { 0, "xesam:audioSampleRate", 1000, 1000 },
    { 1, "xesam:audioBitrate", 10000, 1000 },
    { 2, "xesam:audioChannels", 0, 1 },
};
} // namespace

const WinampCommand *findWinampCommand(unsigned command)
{
    for (const WinampCommand &row : Commands) {
        if (row.command == command)
            return &row;
    }
    return nullptr;
}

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
