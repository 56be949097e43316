// PlayerState: what the bridge knows of one MPRIS player, kept from its property reads and its
// signals: metadata, playback status, volume, rate, track list, and the position as MPRIS
// defines it (the last known position plus rate x elapsed time while playing). It also derives
// the playlist index, the track's name and its identity. Plain data with no D-Bus and no lock:
// MprisMirror owns the instances and their lock, and gives the time, so the rules here are tested
// without waiting. Every number a player sends is checked here, once, as it comes in
// (PlayerNumbers.h): what the bridge answers from it can neither overflow nor carry NaN back to the
// player.
#pragma once

#include <cstdint>

// A mirrored player, numbered from 1 in the order the mirror first saw it; 0 is no player.
using PlayerHandle = std::uintptr_t;

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <string>

class PlayerState
{
public:
    using Clock = std::chrono::steady_clock;

    PlayerState(QString owner, PlayerHandle handle);

    const QString &owner() const { return m_owner; }
    PlayerHandle handle() const { return m_handle; }

    // Player properties, from a GetAll (every property) or a PropertiesChanged (the changed
    // ones). A Position among them sets the position; a track or status change moves it as MPRIS
    // expects (0 on a new track or from Stopped, held while not playing).
    void applyPlayer(const QVariantMap &properties, Clock::time_point now);
    // Seeked, or a Position read: the position is positionUs at now.
    void applyPosition(qint64 positionUs, Clock::time_point now);
    void applyHasTrackList(bool hasTrackList);
    // Root interface properties (HasTrackList, Fullscreen, CanSetFullscreen), from a GetAll or a
    // PropertiesChanged.
    void applyRoot(const QVariantMap &properties);
    // The whole track list (a Tracks read or TrackListReplaced), one track added after another
    // (NoTrack: at the start), one removed.
    void applyTracks(const QStringList &tracks);
    void applyTrackAdded(const QString &trackId, const QString &afterTrack);
    void applyTrackRemoved(const QString &trackId);
    // A volume Pelox has just set: held until the player announces or reports another.
    void applyVolume(double volume);

    // Whether a full read has succeeded: until then the player shows nothing.
    bool loaded() const { return m_loaded; }
    // -1 until known.
    int hasTrackList() const { return m_hasTrackList; }

    const QVariantMap &metadata() const { return m_metadata; }
    const QString &playbackStatus() const { return m_status; }
    double volume() const { return m_volume; }
    // Whether the player has published a Volume (or Pelox has set one) yet.
    bool volumeKnown() const { return m_volumeKnown; }
    bool fullscreen() const { return m_fullscreen; }
    bool canSetFullscreen() const { return m_canSetFullscreen; }
    qint64 positionUs(Clock::time_point now) const;
    // mpris:length, 0 when unknown; at most PlayerNumbers::MaxTimeUs.
    qint64 lengthUs() const { return m_lengthUs; }
    // The metadata's stream figure of this row (StreamFigures.h), in the unit the player gives
    // it; 0 when unknown or out of the row's range.
    qint64 streamFigure(std::uintptr_t row) const;
    // The track's index in the track list where the player has one, else its track number - 1,
    // else a count of the track changes seen.
    int playlistIndex() const;
    // "Artist - Title", or whichever of the two there is; the file name when both are missing.
    QString trackName() const;
    // The track's identity kept whole (mpris:trackid, xesam:url, title and artist); empty while
    // the player has no track.
    QString trackIdentity() const;

    // Whether the player has started playing since this was last asked (the mirror stamps it).
    bool takeStartedPlaying();
    // When the player last started playing or was sent a command, as the mirror counts; 0: never.
    std::uint64_t activity() const { return m_activity; }
    void setActivity(std::uint64_t activity) { m_activity = activity; }

private:
    void setMetadata(const QVariantMap &metadata, Clock::time_point now);
    void setMetadataNumbers(const QVariantMap &metadata);
    void setStatus(const QString &status, Clock::time_point now);
    void setRate(double rate, Clock::time_point now);

    QString m_owner;
    PlayerHandle m_handle;
    bool m_loaded = false;
    QVariantMap m_metadata;
    QString m_status = QStringLiteral("Stopped");
    double m_volume = 0.0;
    bool m_volumeKnown = false;
    double m_rate = 1.0;
    qint64 m_positionUs = 0; // at m_positionTime, 0 to PlayerNumbers::MaxTimeUs
    qint64 m_lengthUs = 0;
    qint64 m_figures[3] {}; // by the rows of StreamFigures.h
    int m_trackNumber = 0; // xesam:trackNumber; 0: none
    Clock::time_point m_positionTime {};
    int m_hasTrackList = -1;
    bool m_fullscreen = false;
    bool m_canSetFullscreen = false;
    QStringList m_tracks;
    QString m_lastTrack; // identity of the last track seen, for the track count
    int m_trackCount = 0;
    bool m_startedPlaying = false;
    std::uint64_t m_activity = 0;
};
