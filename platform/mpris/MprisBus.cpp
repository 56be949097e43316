// Time-limited blocking D-Bus calls to MPRIS players, the list of players on the bus, and the
// unwrapping of D-Bus containers into plain Qt values.
#include "MprisBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <algorithm>
#include <atomic>
#include <cstdio>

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

MprisBus::~MprisBus()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_connected && QCoreApplication::instance())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

// Connects on demand. It answers false at once while another thread is connecting or when the last
// attempt began less than a second ago, so a missing bus does not cost every caller a connection
// attempt.
bool MprisBus::available()
{
    // QtDBus needs the application object; while it is being torn down the bus goes with it.
    if (!QCoreApplication::instance() || QCoreApplication::closingDown())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (connectedLocked())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (m_connecting || now < m_nextAttempt)
            return false;
        // Counted from the start of the attempt: one begun at 5.0 s that fails at 5.3 s allows the
        // next at 6.0 s. m_connecting keeps a second thread from opening the same name meanwhile.
        m_nextAttempt = now + std::chrono::seconds(1);
        m_connecting = true;
    }
    // Not under the lock: the mirror's thread asks connected() meanwhile and must not wait.
    const bool up = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)
                        .isConnected();
    // Qt keeps even a failed connection under its name and would hand it out again; removing it
    // lets the next attempt start afresh.
    if (!up)
        QDBusConnection::disconnectFromBus(m_connectionName);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connecting = false;
    if (!up)
        return false;
    m_connected = true;
    // Goes up with every successful connection, so a caller can tell that unique names it noted
    // under an earlier number belong to another bus.
    ++m_generation;
    if (m_lost)
        std::fprintf(stderr, "pelox: the D-Bus session bus is back\n");
    m_lost = false;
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
    // The caller must hold m_mutex: the members below change here, and locking it again in this
    // function would deadlock.
    if (!m_connected)
        return false;
    if (QDBusConnection(m_connectionName).isConnected())
        return true;
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_connected = false;
    m_lost = true;
    // The unique names of the players are the old bus's; a new bus hands them out again.
    m_quietUntil.clear();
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

// The blocking route shared by property(), properties(), setProperty() and call(). nullopt covers
// both a call not sent and one that failed; an empty list is a success, as for a method that
// returns nothing.
std::optional<QVariantList> MprisBus::send(const QString &service, const QString &path,
    const QString &interface, const QString &member, const QVariantList &arguments,
    const Deadline &deadline)
{
    const int timeout = deadline.remainingMs();
    // An expired deadline is tested first, so no connection is attempted for it. Zero or less must
    // not reach Qt, where -1 selects its own much longer default timeout.
    if (timeout <= 0 || !available() || quiet(service))
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, member);
    call.setArguments(arguments);
    return argumentsOf(service, connection().call(call, QDBus::Block, timeout));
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

// nullopt means no usable reply; a reply of a type unwrap() cannot read gives an optional that
// holds an invalid QVariant.
std::optional<QVariant> MprisBus::property(
    const QString &owner, const char *interface, const char *name, const Deadline &deadline)
{
    const auto reply = send(owner, QString::fromLatin1(ObjectPath),
        QString::fromLatin1(PropertiesInterface), QStringLiteral("Get"),
        { QString::fromLatin1(interface), QString::fromLatin1(name) }, deadline);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    return unwrap(reply->first());
}

std::optional<QVariantMap> MprisBus::properties(
    const QString &owner, const char *interface, const Deadline &deadline)
{
    const auto reply
        = send(owner, QString::fromLatin1(ObjectPath), QString::fromLatin1(PropertiesInterface),
            QStringLiteral("GetAll"), { QString::fromLatin1(interface) }, deadline);
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const QVariant map = unwrap(reply->first());
    // Without this test, toMap() would turn a reply of another type into an empty map, which looks
    // like a player without properties.
    if (map.userType() != QMetaType::QVariantMap)
        return std::nullopt;
    return map.toMap();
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
