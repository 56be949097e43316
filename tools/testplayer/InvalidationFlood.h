// InvalidationFlood: the stand-in player's flood mode (--flood-invalidated RATE): it sends
// PropertiesChanged signals that give no value and list Metadata as invalidated, RATE a second,
// in small bursts every few milliseconds, for a given time (or for ever), after a given delay,
// as a player caught in a loop does. Each such signal asks every listener to read the player
// again.
#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class InvalidationFlood : public QObject
{
public:
    struct Options
    {
        int perSecond = 0; // 0: no flood
        int afterMs = 0; // delay before the first signal
        int forMs = 0; // 0: without end
    };

    InvalidationFlood(
        const QDBusConnection &connection, Options options, QObject *parent = nullptr);
    void start();

private:
    void burst();

    QDBusConnection m_connection;
    Options m_options;
    QTimer m_timer;
    QElapsedTimer m_clock; // since the first signal
    qint64 m_sent = 0;
};
