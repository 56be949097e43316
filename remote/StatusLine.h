// StatusLine: the one-line summary of the music player's state, the last key code and the
// followed player's name that the main window's status label shows, as a pure formatting
// function over the figures refreshStatus gathers.
#pragma once

#include <QString>

#include <cstdint>

struct StatusFigures
{
    std::int32_t bitRate = 0;
    std::int32_t sampleRate = 0;
    std::int32_t channels = 0;
    QString positionText; // "m:ss.hh", or empty
    QString lengthText; // "m:ss", or empty
    std::int32_t trackNumber = 1;
    std::int32_t status = 0;
    std::uint32_t lastKey = 0xFFFFFFFFu;
    QString player; // the followed player's name; empty where there is no choice of players
};

// "128 KBPS  44 KHz  2 CH  Pos=1:05.30  Len=3:12  TrkNb=4  Status=1 ir=02730C00", and where a
// player's name is known, the name first: "vlc: 128 KBPS  ...".
QString statusLine(const StatusFigures &figures);
