// MprisBridge: what the Linux players (MprisPlayers.h) share: the session bus, the mirror of the
// MPRIS players on it (MprisMirror), the reader of the stream figures a player does not publish
// (from the track's local file, read once per track off the caller's thread), and the options:
// the PELOX.INI keys that name the players, the time one call may take, how long a player that
// let a call time out is left alone, and how often each player is read in full. Reading the
// mirror costs no D-Bus call; each command is one call, within the time limit. Safe to use from
// several threads.
#pragma once

#include "MprisBus.h"
#include "MprisMirror.h"
#include "TrackFileFigures.h"

#include <QString>

#include <chrono>
#include <functional>

class MprisBridge final
{
public:
    struct Options
    {
        // The value of a PELOX.INI key ("Linux/Player", "Linux/MediaPlayer", "Linux/Tv"): the
        // bus-name suffix of the player a role follows ("vlc" for org.mpris.MediaPlayer2.vlc or
        // org.mpris.MediaPlayer2.vlc.instance42). Asked at every search.
        std::function<QString(const char *key)> setting;
        // Time one call may take in all, and each read the mirror makes.
        std::chrono::milliseconds limit { 100 };
        // How long a player that let a call time out is left alone.
        std::chrono::milliseconds quietPeriod { 1000 };
        // How often the mirror reads each player in full.
        std::chrono::milliseconds refreshPeriod { 5000 };
    };

    explicit MprisBridge(Options options);

    MprisBus &bus() { return m_bus; }
    MprisMirror &mirror() { return m_mirror; }
    TrackFileFigures &fileFigures() { return m_fileFigures; }
    const Options &options() const { return m_options; }
    // The value of a PELOX.INI key naming a player, trimmed; empty without one.
    QString wantedPlayer(const char *settingKey) const;
    // Why no player was found for settingKey, in a few words for a diagnostic line ("no D-Bus
    // session bus"); empty when one is there.
    std::string absenceReason(const char *settingKey);

private:
    Options m_options;
    MprisBus m_bus;
    MprisMirror m_mirror;
    TrackFileFigures m_fileFigures;
};
