// PlayerNames: the media players the settings dialog offers for [Linux] Player=, MediaPlayer= and
// Tv=, by the names those settings take (the end of an MPRIS bus name: "vlc" for
// org.mpris.MediaPlayer2.vlc). CMake picks the implementation: the session bus on Linux, none on
// Windows, where the players are found by their windows.
#pragma once

#include <QStringList>

// Whether this platform names its players in PELOX.INI at all.
bool playersAreNamed();
// The players on the bus now, sorted; empty without a bus (the call has a short time limit).
QStringList playerNames();
