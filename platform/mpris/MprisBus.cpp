// Time-limited blocking D-Bus calls to MPRIS players, the list of players on the bus, and the
// unwrapping of D-Bus containers into plain Qt values.
#include "MprisBus.h"

#include "ThreadStart.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>

#include <pthread.h>

namespace {
// These three names count as no answer in time, and argumentsOf() then silences the service. Any
// other error, such as an unknown method, leaves the service open to further calls.
bool isTimeout(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    return name == QLatin1String("org.freedesktop.DBus.Error.NoReply")
        || name == QLatin1String("org.freedesktop.DBus.Error.Timeout")
        || name == QLatin1String("org.freedesktop.DBus.Error.TimedOut");
}

// Works hand in hand with MprisBus::unwrap: each calls the other, so nested variants and maps come
// out as plain Qt values. A signature not handled here yields an invalid QVariant instead of a
// half-read value.
QVariant unwrapArgument(const QDBusArgument &arg)
{
    switch (arg.currentType()) {
    case QDBusArgument::VariantType:
        return MprisBus::unwrap(qdbus_cast<QDBusVariant>(arg).variant());
    case QDBusArgument::MapType: {
        // The loop reads a string and a variant per entry, so a map of other types is turned away
        // before reading starts.
        if (arg.currentSignature() != QLatin1String("a{sv}"))
            return {};
        QVariantMap map;
        arg.beginMap();
        while (!arg.atEnd()) {
            QString key;
            QDBusVariant value;
            arg.beginMapEntry();
            arg >> key >> value;
            arg.endMapEntry();
            map.insert(key, MprisBus::unwrap(value.variant()));
        }
        arg.endMap();
        return map;
    }
    case QDBusArgument::ArrayType: {
        // Object paths become strings, so "ao" and "as" both reach the caller as a QStringList.
        if (arg.currentSignature() == QLatin1String("ao")) {
            QStringList paths;
            for (const QDBusObjectPath &path : qdbus_cast<QList<QDBusObjectPath>>(arg))
                paths.append(path.path());
            return paths;
        }
        if (arg.currentSignature() == QLatin1String("as"))
            return qdbus_cast<QStringList>(arg);
        return {};
    }
    default:
        return {};
    }
}
} // namespace

// The trailing dot is part of the match in mprisNames(): "org.mpris.MediaPlayer2.abc" passes, the
// bare "org.mpris.MediaPlayer2" does not.
const char *const MprisBus::BusNamePrefix = "org.mpris.MediaPlayer2.";
const char *const MprisBus::ObjectPath = "/org/mpris/MediaPlayer2";
const char *const MprisBus::RootInterface = "org.mpris.MediaPlayer2";
const char *const MprisBus::PlayerInterface = "org.mpris.MediaPlayer2.Player";
const char *const MprisBus::TrackListInterface = "org.mpris.MediaPlayer2.TrackList";
const char *const MprisBus::PropertiesInterface = "org.freedesktop.DBus.Properties";
const char *const MprisBus::BusService = "org.freedesktop.DBus";
const char *const MprisBus::BusPath = "/org/freedesktop/DBus";

// The end is fixed once, on a clock that ignores changes of the system time, so calls that share a
// Deadline share one budget: of 100 ms, a first call taking 60 leaves 40 for the next.
Deadline::Deadline(std::chrono::milliseconds limit)
    : m_end(std::chrono::steady_clock::now() + limit)
{
}

int Deadline::remainingMs() const
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_end - std::chrono::steady_clock::now());
    // Rounded down and held at 0 once the end has passed; 0.4 ms left also gives 0, which send()
    // treats as expired.
    return int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

namespace {
// Qt looks connections up by name across the whole process. The atomic counter gives each MprisBus
// a name of its own ("pelox-mpris-0", then "pelox-mpris-1"), so dropping one leaves the others
// connected.
QString newConnectionName()
{
    static std::atomic<int> count { 0 };
    return QStringLiteral("pelox-mpris-%1").arg(count.fetch_add(1));
}
} // namespace

MprisBus::MprisBus(std::chrono::milliseconds quietPeriod)
    : m_quietPeriod(quietPeriod)
    , m_connectionName(newConnectionName())
{
}

// What the connecting thread shares with the bus: it may outlive the MprisBus that started it
// (a bus that stalls for ever at the end of the program), so it holds everything it touches.
struct MprisBus::Attempt
{
    QString name;
    std::chrono::steady_clock::time_point started;
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    bool up = false;
    bool abandoned = false; // the MprisBus is gone: a late connection is closed again
};

MprisBus::~MprisBus()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool finished = true;
    if (m_attempt) {
        std::lock_guard<std::mutex> hold(m_attempt->mutex);
        m_attempt->abandoned = true;
        finished = m_attempt->finished;
    }
    // A connection still being made is left to end by itself (it closes what it made); one that
    // has ended is waited for, so nothing of it outlives the bus.
    if (m_connector.joinable() && finished)
        m_connector.join();
    else if (m_connector.joinable())
        m_connector.detach();
    if (m_connected && QCoreApplication::instance())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool MprisBus::available()
{
    // QtDBus needs the application object; while it is being torn down the bus goes with it.
    if (!QCoreApplication::instance() || QCoreApplication::closingDown())
        return false;
    std::unique_lock<std::mutex> lock(m_mutex);
    return connectedLocked() || connectLocked(lock);
}

bool MprisBus::connectLocked(std::unique_lock<std::mutex> &lock)
{
    const auto now = std::chrono::steady_clock::now();
    if (!m_attempt) {
        if (now < m_nextAttempt)
            return false;
        m_nextAttempt = now + std::chrono::seconds(1);
        auto attempt = std::make_shared<Attempt>();
        attempt->name = m_connectionName;
        attempt->started = now;
        m_attempt = attempt;
        m_slowSaid = false;
        m_connector = startThreadOrEnd(
            [attempt] {
                pthread_setname_np(pthread_self(), "pelox-bus"); // for the tools that list threads
                const bool up
                    = QDBusConnection::connectToBus(QDBusConnection::SessionBus, attempt->name)
                          .isConnected();
                std::lock_guard<std::mutex> hold(attempt->mutex);
                if (!up || attempt->abandoned)
                    QDBusConnection::disconnectFromBus(attempt->name);
                attempt->up = up;
                attempt->finished = true;
                attempt->finishedChanged.notify_all();
            },
            "the bus's connector thread");
        // Only the caller that starts the connection waits, and briefly (the first connection a
        // little longer, so that a start on a loaded machine still finds its players); the
        // mirror's thread asks connected() meanwhile and takes the bus's lock, so it is let go
        // while waiting.
        const auto wait = m_generation == 0 && !m_lost ? FirstConnectWait : ConnectWait;
        lock.unlock();
        {
            std::unique_lock<std::mutex> hold(attempt->mutex);
            attempt->finishedChanged.wait_for(hold, wait, [&] { return attempt->finished; });
        }
        lock.lock();
        if (m_attempt != attempt)
            return connectedLocked();
    }
    bool finished = false;
    bool up = false;
    {
        std::lock_guard<std::mutex> hold(m_attempt->mutex);
        finished = m_attempt->finished;
        up = m_attempt->up;
    }
    if (!finished) {
        if (!m_slowSaid && now - m_attempt->started >= ConnectLimit) {
            m_slowSaid = true;
            std::fprintf(stderr,
                "pelox: the D-Bus session bus has not answered for %lld s; no player until it "
                "does\n",
                static_cast<long long>(ConnectLimit.count()));
        }
        return false;
    }
    m_connector.join();
    m_attempt.reset();
    if (!up)
        return false;
    m_connected = true;
    ++m_generation;
    if (m_lost || m_slowSaid)
        std::fprintf(stderr, "pelox: the D-Bus session bus is back\n");
    m_lost = false;
    m_slowSaid = false;
    return true;
}

// Unlike available(), this does not try to connect, though it does drop a connection found to be
// lost.
bool MprisBus::connected()
{
    if (!QCoreApplication::instance() || QCoreApplication::closingDown())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return connectedLocked();
}

// A connection whose bus went away stays disconnected for good: it is dropped, said once, and
// the next available() makes a new one.
bool MprisBus::connectedLocked()
{
    if (!m_connected)
        return false;
    if (QDBusConnection(m_connectionName).isConnected())
        return true;
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_connected = false;
    m_lost = true;
    // The unique names of the players are the old bus's; a new bus hands them out again.
    m_quietUntil.clear();
    m_ping.reset(); // the old connection's: it ends with it
    // The first try may come at once (a restarted daemon is often back already), then once a
    // second.
    m_nextAttempt = std::chrono::steady_clock::now();
    std::fprintf(stderr, "pelox: lost the D-Bus session bus; connecting again once a second\n");
    return false;
}

int MprisBus::generation()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

QDBusConnection MprisBus::connection() const
{
    return QDBusConnection(m_connectionName);
}

// Peels layer by layer, so a variant holding an object path ends as the path's string. Values of
// ordinary types pass through unchanged.
QVariant MprisBus::unwrap(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return unwrap(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return unwrapArgument(value.value<QDBusArgument>());
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value;
}

std::optional<QVariantList> MprisBus::send(const QString &service, const QString &path,
    const QString &interface, const QString &member, const QVariantList &arguments,
    const Deadline &deadline)
{
    const int timeout = deadline.remainingMs();
    if (timeout <= 0 || !available() || quiet(service))
        return std::nullopt;
    if (commandUnanswered()) {
        std::fprintf(stderr,
            "pelox: %s not sent to %s: an earlier command still has no answer (the bus or the "
            "player is stopped); dropped\n",
            member.toLocal8Bit().constData(), service.toLocal8Bit().constData());
        return std::nullopt;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, member);
    call.setArguments(arguments);
    const QDBusMessage reply = connection().call(call, QDBus::Block, timeout);
    if (isTimeout(reply))
        pingAfter(service, member);
    return argumentsOf(service, reply);
}

// The command that timed out may still be delivered: a ping to the same service after it comes
// back only once the command has been handled (a bus delivers one sender's messages in order).
void MprisBus::pingAfter(const QString &service, const QString &member)
{
    std::fprintf(stderr,
        "pelox: no answer to %s from %s in time; no command is sent until it answers\n",
        member.toLocal8Bit().constData(), service.toLocal8Bit().constData());
    const QDBusPendingCall pending = ping(service);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ping = pending;
    m_pinged = service;
}

QDBusPendingCall MprisBus::ping(const QString &service)
{
    const QDBusMessage message = QDBusMessage::createMethodCall(service, QStringLiteral("/"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    return connection().asyncCall(message, int(std::chrono::milliseconds(PingLimit).count()));
}

bool MprisBus::commandUnanswered()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_ping || !m_ping->isFinished())
        return m_ping.has_value();
    const bool timedOut = isTimeout(m_ping->reply());
    const QString service = m_pinged;
    m_ping.reset();
    lock.unlock();
    // Still nothing after PingLimit: the bus or the player is still stopped; ask again.
    if (timedOut && connected()) {
        const QDBusPendingCall pending = ping(service);
        std::lock_guard<std::mutex> again(m_mutex);
        m_ping = pending;
        return true;
    }
    return false;
}

bool MprisBus::quiet(const QString &service)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_quietUntil.find(service);
    if (it == m_quietUntil.end())
        return false;
    if (std::chrono::steady_clock::now() < it.value())
        return true;
    // An entry is removed when it is first asked about after its period has ended; the service may
    // then be called again.
    m_quietUntil.erase(it);
    return false;
}

// A further timeout, for instance from a call already under way, overwrites the entry and starts
// the period anew.
void MprisBus::silence(const QString &service)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quietUntil.insert(service, std::chrono::steady_clock::now() + m_quietPeriod);
}

// Asks connected(), not available(), so the calling thread is not held up by connecting; until
// available() has succeeded once, this returns nullopt. Pass the result to replyOf() with the same
// service.
std::optional<QDBusPendingCall> MprisBus::start(const QString &service, const QString &path,
    const QString &interface, const QString &member, const QVariantList &arguments,
    std::chrono::milliseconds limit)
{
    if (!connected() || quiet(service))
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, member);
    call.setArguments(arguments);
    return connection().asyncCall(call, int(limit.count()));
}

std::optional<QDBusPendingCall> MprisBus::startCall(const QString &service, const char *interface,
    const char *member, const QVariantList &arguments, std::chrono::milliseconds limit)
{
    return start(service, QString::fromLatin1(ObjectPath), QString::fromLatin1(interface),
        QString::fromLatin1(member), arguments, limit);
}

std::optional<QDBusPendingCall> MprisBus::startDaemonCall(
    const char *member, const QVariantList &arguments, std::chrono::milliseconds limit)
{
    // The daemon's interface has the same name as its service, hence the double use below. It can
    // fall silent after a timeout just as a player can.
    const QString daemon = QString::fromLatin1(BusService);
    return start(daemon, QString::fromLatin1(BusPath), daemon, QString::fromLatin1(member),
        arguments, limit);
}

// Meant for a finished call. An unfinished one has no valid reply yet, which gives nullopt without
// silencing the service.
std::optional<QVariantList> MprisBus::replyOf(const QString &service, const QDBusPendingCall &call)
{
    return argumentsOf(service, call.reply());
}

std::optional<QVariantList> MprisBus::argumentsOf(const QString &service, const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return reply.arguments();
    if (isTimeout(reply))
        silence(service);
    return std::nullopt;
}

QStringList MprisBus::mprisNames(const QVariantList &listNamesReply)
{
    QStringList mpris;
    // first() below must not be called on an empty list.
    if (listNamesReply.isEmpty())
        return mpris;
    for (const QString &name : listNamesReply.first().toStringList()) {
        if (name.startsWith(QLatin1String(BusNamePrefix)))
            mpris.append(name);
    }
    // The daemon promises no order, so sorting keeps "the first player" the same from one listing
    // to the next.
    mpris.sort();
    return mpris;
}

// Set takes its value as a D-Bus variant. Without the QDBusVariant wrapper a double would go out
// as a bare "d" and not match the method's signature "ssv".
bool MprisBus::setProperty(const QString &owner, const char *interface, const char *name,
    const QVariant &value, const Deadline &deadline)
{
    return send(owner, QString::fromLatin1(ObjectPath), QString::fromLatin1(PropertiesInterface),
        QStringLiteral("Set"),
        { QString::fromLatin1(interface), QString::fromLatin1(name),
            QVariant::fromValue(QDBusVariant(value)) },
        deadline)
        .has_value();
}

// True means the player answered without an error; what it returned is discarded.
bool MprisBus::call(const QString &owner, const char *interface, const char *member,
    const QVariantList &arguments, const Deadline &deadline)
{
    return send(owner, QString::fromLatin1(ObjectPath), QString::fromLatin1(interface),
        QString::fromLatin1(member), arguments, deadline)
        .has_value();
}
