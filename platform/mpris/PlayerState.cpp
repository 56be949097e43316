// One player's mirrored state: how reads and signals change it, the position between them, and
// the playlist index, name and identity derived from it.
#include "PlayerState.h"

#include "PlayerNumbers.h"
#include "StreamFigures.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// A track number a real list can have; the index derived from it fits with room to spare.
constexpr qint64 MaxTrackNumber = 1000000000;
const QString NoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

QString joined(const QVariant &artists)
{
    return artists.toStringList().join(QStringLiteral(", "));
}

// "Artist - Title", or whichever of the two there is; the file name when both are missing.
QString nameOf(const QVariantMap &metadata)
{
    const QString artist = joined(metadata.value(QStringLiteral("xesam:artist")));
    QString title = metadata.value(QStringLiteral("xesam:title")).toString();
    if (title.isEmpty())
        title = QUrl(metadata.value(QStringLiteral("xesam:url")).toString()).fileName();
    if (artist.isEmpty())
        return title;
    if (title.isEmpty())
        return artist;
    return artist + QStringLiteral(" - ") + title;
}

// What identifies the current track when the player offers no index for it.
QString countedIdentity(const QVariantMap &metadata)
{
    const QString id = metadata.value(QStringLiteral("mpris:trackid")).toString();
    if (!id.isEmpty())
        return id;
    const QString url = metadata.value(QStringLiteral("xesam:url")).toString();
    if (!url.isEmpty())
        return url;
    return nameOf(metadata);
}
} // namespace

PlayerState::PlayerState(QString owner, PlayerHandle handle)
    : m_owner(std::move(owner))
    , m_handle(handle)
{
}

void PlayerState::applyPlayer(const QVariantMap &properties, Clock::time_point now)
{
    const auto metadata = properties.find(QStringLiteral("Metadata"));
    if (metadata != properties.end())
        setMetadata(metadata->toMap(), now);
    const auto status = properties.find(QStringLiteral("PlaybackStatus"));
    if (status != properties.end())
        setStatus(status->toString(), now);
    // A number that is not one, or not finite, leaves the value as it was (an absent property
    // is no number either).
    if (const auto rate = PlayerNumbers::finite(properties.value(QStringLiteral("Rate"))))
        setRate(std::clamp(*rate, 0.0, PlayerNumbers::MaxRate), now);
    if (const auto volume = PlayerNumbers::finite(properties.value(QStringLiteral("Volume"))))
        applyVolume(*volume);
    const QVariant position = properties.value(QStringLiteral("Position"));
    if (const auto us = PlayerNumbers::clamped(position, 0, PlayerNumbers::MaxTimeUs))
        applyPosition(*us, now);
    // A GetAll carries all of these; a read that did is a full one.
    if (status != properties.end() && metadata != properties.end())
        m_loaded = true;
}

void PlayerState::setMetadata(const QVariantMap &metadata, Clock::time_point now)
{
    const QString identity = countedIdentity(metadata);
    if (identity != m_lastTrack) {
        if (!m_lastTrack.isNull())
            ++m_trackCount;
        m_lastTrack = identity.isNull() ? QStringLiteral("") : identity;
        // A new track starts at 0 unless the player says otherwise (Seeked, or a Position read).
        applyPosition(0, now);
    }
    m_metadata = metadata;
    setMetadataNumbers(metadata);
}

// The length, the stream figures and the track number, each checked once here.
void PlayerState::setMetadataNumbers(const QVariantMap &metadata)
{
    using namespace PlayerNumbers;
    const QVariant length = metadata.value(QStringLiteral("mpris:length"));
    m_lengthUs = clamped(length, 0, MaxTimeUs).value_or(0);
    for (std::uintptr_t which = 0; which < std::size(m_figures); ++which) {
        const StreamFigure *row = findStreamFigure(which);
        const QVariant figure = row ? metadata.value(QLatin1String(row->metadataKey)) : QVariant();
        m_figures[which] = row ? inRange(figure, 0, row->maxValue).value_or(0) : 0;
    }
    const QVariant number = metadata.value(QStringLiteral("xesam:trackNumber"));
    m_trackNumber = int(inRange(number, 1, MaxTrackNumber).value_or(0));
}

void PlayerState::setStatus(const QString &status, Clock::time_point now)
{
    if (status == m_status)
        return;
    // Held where it is when playback stops advancing; from Stopped or to Stopped it is 0.
    const qint64 current = positionUs(now);
    const bool fromStopped = m_status == QLatin1String("Stopped");
    m_status = status;
    m_startedPlaying = m_startedPlaying || status == QLatin1String("Playing");
    applyPosition(fromStopped || status == QLatin1String("Stopped") ? 0 : current, now);
}

void PlayerState::setRate(double rate, Clock::time_point now)
{
    applyPosition(positionUs(now), now);
    m_rate = rate;
}

void PlayerState::applyPosition(qint64 positionUs, Clock::time_point now)
{
    m_positionUs = std::clamp<qint64>(positionUs, 0, PlayerNumbers::MaxTimeUs);
    m_positionTime = now;
}

void PlayerState::applyVolume(double volume)
{
    m_volume = std::clamp(volume, 0.0, 1.0);
    m_volumeKnown = true;
}

void PlayerState::applyHasTrackList(bool hasTrackList)
{
    m_hasTrackList = hasTrackList ? 1 : 0;
}

void PlayerState::applyRoot(const QVariantMap &properties)
{
    const auto has = properties.find(QStringLiteral("HasTrackList"));
    if (has != properties.end())
        applyHasTrackList(has->toBool());
    const auto fullscreen = properties.find(QStringLiteral("Fullscreen"));
    if (fullscreen != properties.end())
        m_fullscreen = fullscreen->toBool();
    const auto canSet = properties.find(QStringLiteral("CanSetFullscreen"));
    if (canSet != properties.end())
        m_canSetFullscreen = canSet->toBool();
}

void PlayerState::applyTracks(const QStringList &tracks)
{
    m_tracks = tracks;
}

void PlayerState::applyTrackAdded(const QString &trackId, const QString &afterTrack)
{
    const qsizetype after = afterTrack == NoTrack ? -1 : m_tracks.indexOf(afterTrack);
    m_tracks.insert(after + 1, trackId);
}

void PlayerState::applyTrackRemoved(const QString &trackId)
{
    m_tracks.removeAll(trackId);
}

// In double precision, bounded before it is made whole again: a position near the limit and a
// rate of 1000 cannot overflow.
qint64 PlayerState::positionUs(Clock::time_point now) const
{
    double position = double(m_positionUs);
    if (m_status == QLatin1String("Playing") && now > m_positionTime) {
        const double elapsedUs
            = std::chrono::duration<double, std::micro>(now - m_positionTime).count();
        position += m_rate * elapsedUs;
    }
    position = std::clamp(position, 0.0, double(PlayerNumbers::MaxTimeUs));
    if (m_lengthUs > 0)
        position = std::min(position, double(m_lengthUs));
    return qint64(std::llround(position));
}

qint64 PlayerState::streamFigure(std::uintptr_t row) const
{
    return row < std::size(m_figures) ? m_figures[row] : 0;
}

int PlayerState::playlistIndex() const
{
    if (m_hasTrackList == 1) {
        const QString id = m_metadata.value(QStringLiteral("mpris:trackid")).toString();
        const int index = id.isEmpty() ? -1 : int(m_tracks.indexOf(id));
        if (index >= 0)
            return index;
    }
    if (m_trackNumber > 0)
        return m_trackNumber - 1;
    return m_trackCount;
}

QString PlayerState::trackName() const
{
    return nameOf(m_metadata);
}

QString PlayerState::trackIdentity() const
{
    QStringList parts;
    for (const char *key : { "mpris:trackid", "xesam:url", "xesam:title" })
        parts << m_metadata.value(QLatin1String(key)).toString();
    parts << joined(m_metadata.value(QStringLiteral("xesam:artist")));
    return parts.join(QString()).isEmpty() ? QString() : parts.join(QLatin1Char('\n'));
}

bool PlayerState::takeStartedPlaying()
{
    const bool started = m_startedPlaying;
    m_startedPlaying = false;
    return started;
}
