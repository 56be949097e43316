// MprisBus: the bridge's own connection to the session bus and the D-Bus calls made on it. The
// commands' calls block with a time limit, so they work from any thread, with or without an event
// loop. A player whose call timed out is left alone for a quiet period: calls to it fail at once
// instead of each waiting for the limit. Without an application object or a session bus every
// call fails, which reads as no player. The connection is the bridge's own (not the process's
// default one, whose signals wait for the main thread's event loop), so the player mirror receives
// signals on it in every program, and a command's reply comes after what the player announced
// before answering. The mirror's reads are started without waiting (startCall) and their replies
// taken on its own thread. A bus that goes away (its daemon restarted) is noticed, said once on
// stderr, connected again at most once a second, and its return said too; each new connection
// has a new generation number, so that the mirror subscribes and lists the players again.
// Connecting (which QtDBus does without a time limit) runs on a thread of its own: the caller
// that starts it waits for it at most ConnectWait (FirstConnectWait at start-up), and until it is
// done the bus reads as absent (no player), so a bus that stalls holds no thread of Pelox's. A
// command that gets no answer in time was still written (or queued) to the bus, and would reach
// the player whenever the bus or the player runs again: until a ping sent after it is answered,
// later commands are dropped at once, each with a line on stderr, so a stopped bus or player gets
// one command at its return, never a burst.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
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

    explicit MprisBus(std::chrono::milliseconds quietPeriod);
    ~MprisBus();
    MprisBus(const MprisBus &) = delete;
    MprisBus &operator=(const MprisBus &) = delete;

    // True when the session bus can be used at all; connects on first use, and tries again at
    // most once a second while there is no bus, or since the connection was lost.
    bool available();
    // Whether the connection is up now, without trying to connect: notices a lost connection.
    bool connected();
    // Counts the connections made; the mirror's subscriptions belong to one of them.
    int generation();
    // The connection the calls use; connected only when available() said so.
    QDBusConnection connection() const;
    // The commands: blocking calls with the deadline's time limit.
    bool setProperty(const QString &owner, const char *interface, const char *name,
        const QVariant &value, const Deadline &deadline);
    bool call(const QString &owner, const char *interface, const char *member,
        const QVariantList &arguments, const Deadline &deadline);

    // A call started without waiting, with a time limit; nullopt when there is no bus or the
    // service is left alone. Take its answer with replyOf once it has finished.
    std::optional<QDBusPendingCall> startCall(const QString &service, const char *interface,
        const char *member, const QVariantList &arguments, std::chrono::milliseconds limit);
    // The same to the bus daemon itself (ListNames, GetNameOwner).
    std::optional<QDBusPendingCall> startDaemonCall(
        const char *member, const QVariantList &arguments, std::chrono::milliseconds limit);
    // The answer of a finished call; nullopt for an error. A time-out leaves the service alone.
    std::optional<QVariantList> replyOf(const QString &service, const QDBusPendingCall &call);
    // The mpris names among a ListNames answer, sorted.
    static QStringList mprisNames(const QVariantList &listNamesReply);

    // Whether calls to service fail at once because one of them timed out a moment ago.
    bool quiet(const QString &service);

    // D-Bus values as plain Qt values: variants opened, a{sv} as QVariantMap, ao as QStringList.
    static QVariant unwrap(const QVariant &value);

    // How long the caller that starts a connection waits for it; a healthy bus takes a few ms.
    // The first connection of all (at start-up) is waited for longer.
    static constexpr std::chrono::milliseconds ConnectWait { 100 };
    static constexpr std::chrono::milliseconds FirstConnectWait { 2000 };
    // A connection that takes this long is said once on stderr.
    static constexpr std::chrono::seconds ConnectLimit { 5 };
    // The time limit of the ping after an unanswered command; one that times out is sent again.
    static constexpr std::chrono::seconds PingLimit { 30 };

private:
    struct Attempt;
    // Starts a connection on its own thread, or takes the result of the one started; under the
    // lock. True once connected.
    bool connectLocked(std::unique_lock<std::mutex> &lock);
    // Whether an earlier command is still unanswered (its ping not yet answered).
    bool commandUnanswered();
    void pingAfter(const QString &service, const QString &member);
    QDBusPendingCall ping(const QString &service);
    std::optional<QVariantList> send(const QString &service, const QString &path,
        const QString &interface, const QString &member, const QVariantList &arguments,
        const Deadline &deadline);
    void silence(const QString &service);
    // A reply's arguments; a timed-out one silences its service for a moment.
    std::optional<QVariantList> argumentsOf(const QString &service, const QDBusMessage &reply);
    bool connectedLocked();
    std::optional<QDBusPendingCall> start(const QString &service, const QString &path,
        const QString &interface, const QString &member, const QVariantList &arguments,
        std::chrono::milliseconds limit);

    std::chrono::milliseconds m_quietPeriod;
    const QString m_connectionName;
    std::mutex m_mutex; // guards the members below
    bool m_connected = false;
    bool m_lost = false; // the connection went away and has not come back yet
    int m_generation = 0;
    std::chrono::steady_clock::time_point m_nextAttempt {};
    QMap<QString, std::chrono::steady_clock::time_point> m_quietUntil;
    // The connection being made, and the thread making it.
    std::shared_ptr<Attempt> m_attempt;
    std::thread m_connector;
    bool m_slowSaid = false;
    // The ping sent after a command that got no answer, and where it went.
    std::optional<QDBusPendingCall> m_ping;
    QString m_pinged;
};
