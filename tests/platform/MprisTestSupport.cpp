// The private bus and the test-player child process used by the MPRIS, start-up and end-to-end
// tests.
#include "MprisTestSupport.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// Method calls and property reads below both go to this one object; what differs between players
// is only the bus name.
const QString PlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");
} // namespace

MprisBridge::Options optionsWith(const Settings &settings, std::chrono::milliseconds refresh)
{
    MprisBridge::Options options;
    options.refreshPeriod = refresh;
    // The lambda holds its own copy of the map, so the options may outlive the settings passed in.
    // A key that is not in the map yields a null QString, which also counts as empty.
    options.setting = [settings](const char *key) {
        const auto it = settings.find(key);
        return it == settings.end() ? QString() : it->second;
    };
    return options;
}

bool eventually(const std::function<bool()> &predicate, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The predicate is tested before the deadline, so it runs at least once even with a timeout of
    // 0. The deadline is looked at only between tests: a predicate that blocks makes the whole
    // wait longer than timeoutMs.
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool mirrored(Player &player)
{
    return eventually([&] {
        player.find();
        return player.isFound() && !player.snapshot().title.empty();
    });
}

int callsStartingWith(const QStringList &log, const QString &start)
{
    int n = 0;
    // A plain prefix match: "Player.Next" also counts a line that goes on after those words, and
    // an empty start counts every line.
    for (const QString &line : log)
        n += line.startsWith(start) ? 1 : 0;
    return n;
}

bool PrivateBus::start(const QString &address)
{
    // Kept even when empty, since restart() decides by it whether the place can be reused.
    m_fixedAddress = address;
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    // With --nofork the process QProcess holds is the daemon itself, so the signals sent by
    // pause(), resume() and restart() reach it. --print-address writes the address to standard
    // output, where it is read below.
    QStringList arguments { QStringLiteral("--session"), QStringLiteral("--nofork"),
        QStringLiteral("--print-address") };
    if (!address.isEmpty())
        arguments.append(QStringLiteral("--address=") + address);
    m_daemon.setArguments(arguments);
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    // The daemon must not outlive a test process that crashes.
    m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(5000);
    // Waits for a whole line, so that a partly written address is not taken. When 5 s pass without
    // one, an empty read leaves m_address empty and start() returns false.
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(100);
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    // The daemon adds its own guid, which a new daemon at the same place does not share.
    if (!m_address.isEmpty() && !address.isEmpty())
        m_address = address;
    return !m_address.isEmpty();
}

bool PrivateBus::restart()
{
    // A daemon without a fixed address would come up somewhere else, where clients holding the old
    // address could not find it.
    if (m_fixedAddress.isEmpty())
        return false;
    m_daemon.kill();
    // QProcess refuses to start again while the old process is running, so its end is awaited
    // first.
    m_daemon.waitForFinished(5000);
    return start(m_fixedAddress);
}

bool PrivateBus::pause()
{
    // processId() is 0 when no daemon runs, and kill() with pid 0 would signal the whole process
    // group, this test included; hence the check first.
    return m_daemon.processId() > 0 && ::kill(pid_t(m_daemon.processId()), SIGSTOP) == 0;
}

bool PrivateBus::resume()
{
    return m_daemon.processId() > 0 && ::kill(pid_t(m_daemon.processId()), SIGCONT) == 0;
}

void PrivateBus::makeSessionBus() const
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toLocal8Bit());
}

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        resume(); // a stopped daemon would end only once let go on
        m_daemon.terminate();
        m_daemon.waitForFinished(2000);
    }
}

QString uniqueName(const char *stem)
{
    // The pid keeps names apart between processes, the counter within one: in process 4242 the
    // first uniqueName("volume") gives volume_4242_0, the next call ends in _1.
    static std::atomic<int> counter { 0 };
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(stem))
        .arg(::getpid())
        .arg(counter.fetch_add(1));
}

TestPlayerProcess::TestPlayerProcess(
    const QString &name, const QStringList &arguments, const QString &busAddress)
    : m_name(name)
    , m_arguments(arguments)
    , m_busAddress(busAddress)
{
    if (!m_busAddress.isEmpty())
        m_connectionName = QStringLiteral("testplayer-") + m_name;
}

TestPlayerProcess::~TestPlayerProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    if (m_connected)
        QDBusConnection::disconnectFromBus(m_connectionName);
}

QDBusConnection TestPlayerProcess::bus() const
{
    if (m_busAddress.isEmpty())
        return QDBusConnection::sessionBus();
    // Set so that the destructor drops the named connection. Later calls pass the same name and
    // get the same connection back.
    m_connected = true;
    return QDBusConnection::connectToBus(m_busAddress, m_connectionName);
}

bool TestPlayerProcess::onBus() const
{
    // The connection is checked first because interface() returns null on one that is not
    // connected.
    const QDBusConnection connection = bus();
    return connection.isConnected()
        && connection.interface()->isServiceRegistered(busName()).value();
}

QString TestPlayerProcess::busName() const
{
    return QStringLiteral("org.mpris.MediaPlayer2.") + m_name;
}

bool TestPlayerProcess::start()
{
    if (!m_dir.isValid())
        return false;
    m_process.setProgram(QStringLiteral(PELOX_TESTPLAYER));
    // The log path lies in this object's temporary directory and stays the same when the player is
    // killed and started again.
    m_process.setArguments(QStringList { QStringLiteral("--name"), m_name, QStringLiteral("--log"),
                               m_dir.filePath(QStringLiteral("calls.log")) }
        + m_arguments);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // On the session bus readiness is judged from outside, by the name being registered, and the
    // player's error output goes through to the test's own.
    if (m_busAddress.isEmpty()) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        return m_process.waitForStarted(5000) && eventually([this] { return onBus(); }, 10000);
    }
    // On a bus of its own the player's own word serves, so this process need not connect to
    // that bus (a process that runs pelox only, such as the start-up tests, stays off D-Bus).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    m_process.setProcessEnvironment(env);
    // waitForReadyRead() answers only to the current read channel, so without this the loop below
    // would not wake when the player writes to standard error.
    m_process.setReadChannel(QProcess::StandardError);
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    QByteArray said;
    const QDeadlineTimer deadline(10000);
    // The output is gathered in said because " ready" may arrive split over two reads. A player
    // that exits early ends the loop without waiting out the 10 s.
    while (!said.contains(" ready") && m_process.state() == QProcess::Running
        && !deadline.hasExpired()) {
        m_process.waitForReadyRead(100);
        said += m_process.readAllStandardError();
    }
    return said.contains(" ready");
}

bool TestPlayerProcess::kill()
{
    m_process.kill();
    const bool ended = m_process.waitForFinished(5000);
    if (!m_busAddress.isEmpty())
        return ended;
    // Waiting for the name to go matters for a following start(): while the old name was still
    // registered, onBus() would be true before the new process had claimed it.
    return eventually([this] { return !onBus(); }, 5000);
}

QStringList TestPlayerProcess::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("calls.log")));
    // No log file yet reads as no calls.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool TestPlayerProcess::call(
    const QString &interface, const QString &member, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(busName(), PlayerPath, interface, member);
    message.setArguments(arguments);
    // An error reply or no answer within 5 s comes back as another message type and gives false. A
    // method without a return value still sends a reply, so it counts as success.
    return bus().call(message, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

QVariant TestPlayerProcess::property(const QString &interface, const QString &name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(busName(), PlayerPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments({ interface, name });
    const QDBusMessage reply = bus().call(message, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QString TestPlayerProcess::trackId()
{
    const QVariant metadata
        = property(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Metadata"));
    // A map inside a variant arrives as a QDBusArgument still to be unpacked. A failed read has
    // another type and ends here with an empty id.
    if (metadata.userType() != qMetaTypeId<QDBusArgument>())
        return {};
    const QVariantMap map = qdbus_cast<QVariantMap>(metadata.value<QDBusArgument>());
    // Without the key, the default object path gives an empty string.
    return map.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
}
