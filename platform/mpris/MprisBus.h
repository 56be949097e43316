// MprisBus: the D-Bus calls the MPRIS window system makes, each blocking with a time limit so it
// works from any thread, with or without an event loop. A player whose call timed out is left
// alone for a quiet period: calls to it fail at once instead of each waiting for the limit.
// Without an application object or a session bus every call fails, which reads as no player.
#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

// The end of the time a message may take, shared by every call made while answering it.
class Deadline
{
public:
    explicit Deadline(std::chrono::milliseconds limit);
    // Milliseconds left, 0 when the time is up.
    int remainingMs() const;

private:
    std::chrono::steady_clock::time_point m_end;
};

class MprisBus
{
public:
    static const char *const BusNamePrefix; // "org.mpris.MediaPlayer2."
    static const char *const RootInterface;
    static const char *const PlayerInterface;
    static const char *const TrackListInterface;

    struct Player
    {
        QString busName; // org.mpris.MediaPlayer2.<suffix>
        QString owner; // its unique connection name, ":1.42"
    };

    explicit MprisBus(std::chrono::milliseconds quietPeriod);

    // True when a session bus connection can be used at all.
    bool available() const;
    // The MPRIS players on the bus, sorted by bus name; nullopt when the bus did not answer.
    std::optional<std::vector<Player>> players(const Deadline &deadline);
    // A property of the player's object, unwrapped into plain Qt values (maps, string lists).
    std::optional<QVariant> property(
        const QString &owner, const char *interface, const char *name, const Deadline &deadline);
    std::optional<QVariantMap> properties(
        const QString &owner, const char *interface, const Deadline &deadline);
    bool setProperty(const QString &owner, const char *interface, const char *name,
        const QVariant &value, const Deadline &deadline);
    bool call(const QString &owner, const char *interface, const char *member,
        const QVariantList &arguments, const Deadline &deadline);

    // D-Bus values as plain Qt values: variants opened, a{sv} as QVariantMap, ao as QStringList.
    static QVariant unwrap(const QVariant &value);

private:
    std::optional<QVariantList> send(const QString &service, const QString &path,
        const QString &interface, const QString &member, const QVariantList &arguments,
        const Deadline &deadline);
    bool quiet(const QString &service);
    void silence(const QString &service);

    std::chrono::milliseconds m_quietPeriod;
    std::mutex m_mutex;
    QMap<QString, std::chrono::steady_clock::time_point> m_quietUntil;
};
