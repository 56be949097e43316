// TestPlayer: the playback model of the stand-in MPRIS player. A fixed playlist of made-up
// tracks, a status (Playing, Paused, Stopped), a position that advances with the clock while
// playing, and a volume. It knows nothing of D-Bus; MprisService publishes it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

struct TestTrack
{
    const char *artist; // UTF-8
    const char *title; // UTF-8
    int lengthSeconds;
    int sampleRateHz;
    int bitRate; // bit/s
    int channels;
};

class TestPlayer : public QObject
{
    Q_OBJECT
public:
    enum class Status { Playing, Paused, Stopped };

    explicit TestPlayer(Status start, int startTrack, QObject *parent = nullptr);

    static int trackCount();
    static const TestTrack &track(int index);

    Status status() const { return m_status; }
    QString statusName() const;
    int currentTrack() const { return m_track; }
    qint64 positionUs() const;
    qint64 lengthUs() const;
    double volume() const { return m_volume; }

    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    void goTo(int index);
    // Moves the position by offset; past the end goes to the next track, before 0 restarts.
    void seek(qint64 offsetUs);
    // Ignored unless index is the current track and position lies within it.
    void setPosition(int index, qint64 positionUs);
    void setVolume(double volume);

signals:
    // Names of the Player properties that changed (PlaybackStatus, Metadata, Volume).
    void changed(const QStringList &properties);
    void seeked(qint64 positionUs);

private:
    void setStatus(Status status);
    void moveTo(int index);
    void setBase(qint64 positionUs);
    void armEndTimer();
    void checkEnd();

    Status m_status;
    int m_track;
    qint64 m_baseUs = 0; // position when m_clock was last restarted
    QElapsedTimer m_clock; // runs while playing
    double m_volume = 1.0;
    QTimer m_endTimer;
};
