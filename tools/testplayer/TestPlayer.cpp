// The stand-in player's playback model: playlist, status, position clock, volume and the
// end-of-track step to the next track. The playlist loops in both directions.
#include "TestPlayer.h"

#include <algorithm>

namespace {
// Made-up tracks; several carry letters outside Latin-1 so the text conversion gets exercised.
const TestTrack Playlist[] = {
    { "Les Érables", "Café Noël", 205, 44100, 192000, 2 },
    { "Mária Kőszegi", "Hajnal a folyón", 242, 48000, 256000, 2 },
    { "The Pelox Quartet", "Infrared Waltz", 168, 44100, 128000, 2 },
    { "Zoë Łukasik", "Żółta łódź", 237, 22050, 64000, 1 },
    { "Nordlys Ensemble", "Ångström Nights", 311, 44100, 320000, 2 },
    { "Les Érables", "Cœur de verre – live", 199, 44100, 160000, 2 },
};
// The count comes from the array itself, so a track added above also extends the clamping and the
// wrap-around below.
constexpr int PlaylistSize = int(sizeof Playlist / sizeof Playlist[0]);

struct StatusName
{
    TestPlayer::Status status;
    const char *name;
};
const StatusName StatusNames[] = {
    { TestPlayer::Status::Playing, "Playing" },
    { TestPlayer::Status::Paused, "Paused" },
    { TestPlayer::Status::Stopped, "Stopped" },
};
} // namespace

// startTrack is clamped into the playlist: with six entries, -1 becomes index 0 and 9 becomes
// index 5.
TestPlayer::TestPlayer(Status start, int startTrack, QObject *parent)
    : QObject(parent)
    , m_status(start)
    , m_track(std::clamp(startTrack, 0, PlaylistSize - 1))
{
    // The clock has to run before armEndTimer(), which asks positionUs() for the elapsed time when
    // the start status is Playing.
    m_clock.start();
    // One wake-up at the end of the track, set again at every change, so that an idle player
    // costs nothing.
    m_endTimer.setSingleShot(true);
    m_endTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_endTimer, &QTimer::timeout, this, &TestPlayer::checkEnd);
    armEndTimer();
}

int TestPlayer::trackCount()
{
    return PlaylistSize;
}

const TestTrack &TestPlayer::track(int index)
{
    return Playlist[std::clamp(index, 0, PlaylistSize - 1)];
}

QString TestPlayer::statusName() const
{
    for (const StatusName &row : StatusNames) {
        if (row.status == m_status)
            return QString::fromLatin1(row.name);
    }
    return {};
}

qint64 TestPlayer::positionUs() const
{
    if (m_status != Status::Playing)
        return m_baseUs;
    // Capped at the track length, because the end timer is set to fire slightly after the end.
    return std::min(m_baseUs + m_clock.nsecsElapsed() / 1000, lengthUs());
}

qint64 TestPlayer::lengthUs() const
{
    // Widened before the product, since in int a length above 2147 s would overflow.
    return qint64(track(m_track).lengthSeconds) * 1000000;
}

void TestPlayer::play()
{
    setStatus(Status::Playing);
}

void TestPlayer::pause()
{
    if (m_status == Status::Playing)
        setStatus(Status::Paused);
}

void TestPlayer::playPause()
{
    setStatus(m_status == Status::Playing ? Status::Paused : Status::Playing);
}

void TestPlayer::stop()
{
    setStatus(Status::Stopped);
    // Drops the position that setStatus() carried over, and rewinds a player that was already
    // stopped, for which setStatus() returns early.
    setBase(0);
}

void TestPlayer::next()
{
    moveTo((m_track + 1) % PlaylistSize);
}

void TestPlayer::previous()
{
    // Adding the size keeps the left side from going negative: from track 0, (0 + 6 - 1) % 6 gives
    // 5.
    moveTo((m_track + PlaylistSize - 1) % PlaylistSize);
}

void TestPlayer::goTo(int index)
{
    if (index >= 0 && index < PlaylistSize)
        moveTo(index);
}

void TestPlayer::seek(qint64 offsetUs)
{
    const qint64 target = positionUs() + offsetUs;
    // At 160 s of a 168 s track, an offset of +10 s gives 170 s, so the next track starts at 0 and
    // Metadata is announced instead of seeked.
    if (target >= lengthUs()) {
        next();
        return;
    }
    setBase(std::max<qint64>(target, 0));
    emit seeked(m_baseUs);
}

void TestPlayer::setPosition(int index, qint64 positionUs)
{
    if (index != m_track || positionUs < 0 || positionUs > lengthUs())
        return;
    setBase(positionUs);
    emit seeked(m_baseUs);
}

void TestPlayer::setVolume(double volume)
{
    const double v = std::clamp(volume, 0.0, 1.0);
    if (v == m_volume)
        return;
    m_volume = v;
    emit changed({ QStringLiteral("Volume") });
}

void TestPlayer::setStatus(Status status)
{
    if (status == m_status)
        return;
    // Read before the status changes, because positionUs() adds the clock only while Playing; a
    // pause at 12 s thus keeps 12 s as the new base.
    const qint64 now = positionUs();
    m_status = status;
    setBase(now);
    emit changed({ QStringLiteral("PlaybackStatus") });
}

// The status stays as it is, so a paused player stays paused at the start of the new track.
void TestPlayer::moveTo(int index)
{
    m_track = index;
    setBase(0);
    emit changed({ QStringLiteral("Metadata") });
}

void TestPlayer::setBase(qint64 positionUs)
{
    m_baseUs = positionUs;
    // Base and clock change together, or the time already counted in the base would be added
    // again.
    m_clock.restart();
    armEndTimer();
}

void TestPlayer::armEndTimer()
{
    if (m_status != Status::Playing) {
        m_endTimer.stop();
        return;
    }
    const qint64 leftMs = (lengthUs() - positionUs()) / 1000;
    // The extra millisecond makes up for the truncated division: 1500 us left gives 1 + 1 = 2 ms,
    // past the end. If the timer still fires early, checkEnd() sets it again.
    m_endTimer.start(int(std::clamp<qint64>(leftMs + 1, 1, 24 * 3600 * 1000)));
}

void TestPlayer::checkEnd()
{
    if (m_status == Status::Playing && positionUs() >= lengthUs())
        next();
    else
        armEndTimer();
}
