// The lock file and the local socket that keep one Pelox per session. The lock comes first: the
// process that holds it removes a socket a dead predecessor may have left and listens; every other
// start connects, sends "show" and waits for "shown". Between the lock being taken and the server
// listening a later start finds no server yet, so it tries again for a few seconds.
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {
constexpr int ConnectRetryMs = 50;
// How long a later start waits for the first to answer (it may be starting up itself).
constexpr int AnswerLimitMs = 5000;
const QByteArray ShowRequest = "show\n";
const QByteArray ShownAnswer = "shown\n";

// Asks the server of name to show its window; true once it said it did.
bool askToShow(const QString &name, const QDeadlineTimer &deadline)
{
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (!socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            QThread::msleep(ConnectRetryMs);
            continue;
        }
        socket.write(ShowRequest);
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            continue;
        QByteArray answer;
        while (!answer.endsWith('\n')
            && socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            answer += socket.readAll();
        if (answer == ShownAnswer)
            return true;
    }
    return false;
}
} // namespace

QString singleInstanceName(const QString &user, const QString &session)
{
    const QByteArray key = user.toUtf8() + '\0' + session.toUtf8();
    return QStringLiteral("pelox-")
        + QString::fromLatin1(
            QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

SingleInstance::SingleInstance(const SessionPlaces &places, QObject *parent)
    : QObject(parent)
    , m_places(places)
    , m_lock(std::make_unique<QLockFile>(places.lockFile))
{
    // Only a live holder counts, however old its lock.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Role SingleInstance::claim()
{
    const QDeadlineTimer deadline(AnswerLimitMs);
    while (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError)
            break; // no lock can be made there: run without one rather than not at all
        if (askToShow(
                m_places.serverName, QDeadlineTimer(qMin<qint64>(deadline.remainingTime(), 1000))))
            return Role::Shown;
        // The holder may have ended meanwhile, leaving its lock to be taken over.
        if (deadline.hasExpired())
            return Role::Silent;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(m_places.serverName); // a dead predecessor's socket
    m_server->listen(m_places.serverName);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return Role::First;
}

void SingleInstance::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto serve = [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == ShowRequest) {
                emit showRequested();
                socket->write(ShownAnswer);
            }
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, serve);
        serve(); // what came before the connection above
    }
}
