// The private bus and the test-player child process used by the MPRIS tests.
#include "MprisTestSupport.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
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
const QString PlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");

template<typename Predicate> bool waitFor(Predicate predicate, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!predicate()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}
} // namespace

bool PrivateBus::start()
{
    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"),
        QStringLiteral("--print-address") });
    m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    // The daemon must not outlive a test process that crashes.
    m_daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.start();
    if (!m_daemon.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(5000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(100);
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toLocal8Bit());
    return true;
}

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(2000);
    }
}

QString uniqueName(const char *stem)
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(stem))
        .arg(::getpid())
        .arg(counter.fetch_add(1));
}

bool busNameHasOwner(const QString &busName)
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(busName).value();
}

TestPlayerProcess::TestPlayerProcess(const QString &name, const QStringList &arguments)
    : m_name(name)
    , m_arguments(arguments)
{
}

TestPlayerProcess::~TestPlayerProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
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
    m_process.setArguments(QStringList { QStringLiteral("--name"), m_name, QStringLiteral("--log"),
                               m_dir.filePath(QStringLiteral("calls.log")) }
        + m_arguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    return waitFor([this] { return busNameHasOwner(busName()); }, 10000);
}

bool TestPlayerProcess::kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
    return waitFor([this] { return !busNameHasOwner(busName()); }, 5000);
}

QStringList TestPlayerProcess::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("calls.log")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool TestPlayerProcess::call(
    const QString &interface, const QString &member, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(busName(), PlayerPath, interface, member);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000).type()
        == QDBusMessage::ReplyMessage;
}

QVariant TestPlayerProcess::property(const QString &interface, const QString &name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(busName(), PlayerPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message.setArguments({ interface, name });
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QString TestPlayerProcess::trackId()
{
    const QVariant metadata
        = property(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Metadata"));
    if (metadata.userType() != qMetaTypeId<QDBusArgument>())
        return {};
    const QVariantMap map = qdbus_cast<QVariantMap>(metadata.value<QDBusArgument>());
    return map.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
}
