// MprisBus: the bridge's own connection to the session bus and the D-Bus calls made on it, each
// blocking with a time limit so it works from any thread, with or without an event loop. A
// player whose call timed out is left alone for a quiet period: calls to it fail at once instead
// of each waiting for the limit. Without an application object or a session bus every call
// fails, which reads as no player. The connection is the bridge's own (not the process's default
// one, whose signals wait for the main thread's event loop), so the player mirror receives
// signals on it in every program, and a command's reply comes after what the player announced
// before answering.
#pragma once

#include <QDBusConnection>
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
    static const char *const ObjectPath; // every player's one object
    static const char *const RootInterface;
    static const char *const PlayerInterface;
    static const char *const TrackListInterface;
    static const char *const PropertiesInterface;
    // The bus daemon's name, which is also its interface's, and its object.
    static const char *const BusService;
    static const char *const BusPath;

    struct Player
    {
        QString busName; // org.mpris.MediaPlayer2.<suffix>
        QString owner; // its unique connection name, ":1.42"
    };

    explicit MprisBus(std::chrono::milliseconds quietPeriod);
    ~MprisBus();
    MprisBus(const MprisBus &) = delete;
    MprisBus &operator=(const MprisBus &) = delete;

    // True when the session bus can be used at all; connects on first use, and tries again at
    // most once a second while there is no bus.
    bool available();
    // The connection the calls use; connected only when available() said so.
    QDBusConnection connection() const;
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

    // Whether calls to service fail at once because one of them timed out a moment ago.
    bool quiet(const QString &service);

    // D-Bus values as plain Qt values: variants opened, a{sv} as QVariantMap, ao as QStringList.
    static QVariant unwrap(const QVariant &value);

private:
    std::optional<QVariantList> send(const QString &service, const QString &path,
        const QString &interface, const QString &member, const QVariantList &arguments,
        const Deadline &deadline);
    void silence(const QString &service);

    std::chrono::milliseconds m_quietPeriod;
    const QString m_connectionName;
    std::mutex m_mutex; // guards the members below
    bool m_connected = false;
    std::chrono::steady_clock::time_point m_nextAttempt {};
    QMap<QString, std::chrono::steady_clock::time_point> m_quietUntil;
};
