// MprisService: publishes a TestPlayer on the session bus at /org/mpris/MediaPlayer2 with the
// MPRIS interfaces (org.mpris.MediaPlayer2, .Player, .TrackList), the standard Properties
// interface with PropertiesChanged, and a test-only interface org.pelox.TestPlayer (Hang, Quit,
// Reverse). Its signals can be turned off, to stand for a player that sends none; it can also
// hold its name and answer nothing, or publish hostile values (HostileValues.h).
// Every call it receives is written to the call log, one line each, before it is answered.
#pragma once

#include "HostileValues.h"
#include "TestPlayer.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QStringList>
#include <QVariantMap>

// One line per received call, flushed at once so a test can read it while the player runs.
class CallLog
{
public:
    // An empty path logs to standard output.
    bool open(const QString &path);
    // With times on, every line begins with the time it was written: milliseconds of the steady
    // clock (CLOCK_MONOTONIC, the same in every process), three decimals, then a blank.
    void setTimes(bool on) { m_times = on; }
    void write(const QString &line);

private:
    QFile m_file;
    bool m_times = false;
};

class MprisService : public QDBusVirtualObject
{
public:
    struct Options
    {
        bool trackList = true; // publish org.mpris.MediaPlayer2.TrackList
        bool trackNumbers = true; // xesam:trackNumber in the metadata
        bool audioFigures = true; // xesam:audioSampleRate, xesam:audioBitrate, xesam:audioChannels
        bool sendsSignals = true; // PropertiesChanged, Seeked and TrackListReplaced
        bool volumeSignal = true; // Volume among the PropertiesChanged values
        QStringList urls; // the tracks' xesam:url, in turn; empty: made-up file names
        bool answers = true; // false: every call is logged and never answered
        const HostileValues *hostile = nullptr; // values that replace the player's own
    };

    MprisService(TestPlayer &player, Options options, CallLog &log, QObject *parent = nullptr);

    // Emits the player's changes as signals on connection.
    void publishOn(const QDBusConnection &connection);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    using Handler = QDBusMessage (MprisService::*)(const QDBusMessage &);
    struct Route
    {
        const char *interface;
        const char *member;
        Handler handler;
    };
    static const Route Routes[];

    QVariantMap rootProperties() const;
    QVariantMap playerProperties() const;
    QVariantMap trackListProperties() const;
    QVariantMap properties(const QString &interface, bool *known) const;
    QVariantMap metadata(int index) const;
    int trackIndexOf(const QString &trackId) const;

    QDBusMessage get(const QDBusMessage &call);
    QDBusMessage getAll(const QDBusMessage &call);
    QDBusMessage set(const QDBusMessage &call);
    QDBusMessage raise(const QDBusMessage &call);
    QDBusMessage quit(const QDBusMessage &call);
    QDBusMessage play(const QDBusMessage &call);
    QDBusMessage pause(const QDBusMessage &call);
    QDBusMessage playPause(const QDBusMessage &call);
    QDBusMessage stop(const QDBusMessage &call);
    QDBusMessage next(const QDBusMessage &call);
    QDBusMessage previous(const QDBusMessage &call);
    QDBusMessage seek(const QDBusMessage &call);
    QDBusMessage setPosition(const QDBusMessage &call);
    QDBusMessage openUri(const QDBusMessage &call);
    QDBusMessage getTracksMetadata(const QDBusMessage &call);
    QDBusMessage goTo(const QDBusMessage &call);
    QDBusMessage hang(const QDBusMessage &call);
    QDBusMessage reverse(const QDBusMessage &call);
    QDBusMessage introspectNode(const QDBusMessage &call);

    // PropertiesChanged of one interface, with the changed values.
    void emitChanged(const QString &interface, const QVariantMap &changed);
    void emitSeeked(qint64 positionUs);
    void emitTrackListReplaced();
    void send(const QDBusMessage &signal);
    QList<QDBusObjectPath> trackIds() const;

    TestPlayer &m_player;
    Options m_options;
    CallLog &m_log;
    QDBusConnection m_connection;
    bool m_reversed = false; // the track list in reverse order (Reverse)
    bool m_fullscreen = false; // the root interface's Fullscreen, which it can set
};
