// One Pelox per user session. The first Pelox of a session takes a lock file and listens on a
// local socket (a Unix socket on Linux, a named pipe on Windows), both named after the user and
// the session and kept where only the user can write (the user's runtime folder on Linux, the
// user's temporary folder on Windows), so that another user cannot hold them; a later start finds
// the lock taken, asks the first through the socket to show its window, and ends. A lock left by
// a Pelox that ended badly names a process that is gone, and QLockFile takes it over, so it never
// stops the next start.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// The name of the lock and the socket for this user and session: "pelox-" and a short hash of
// the user's name and the session's identity.
QString singleInstanceName(const QString &user, const QString &session);

// Where the lock and the socket of a session are.
struct SessionPlaces
{
    QString lockFile;
    QString serverName; // for QLocalServer: a socket's path, or a pipe's name
};
// Those of the running process: its user, its session, its private folder (platform file).
SessionPlaces currentSessionPlaces();

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        First, // this process holds the lock and listens
        Shown, // another Pelox of the session holds it and was asked to show its window
        Silent, // another Pelox holds it but did not answer in time
    };

    explicit SingleInstance(const SessionPlaces &places, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock, or asks its holder to show its window. Needs a QCoreApplication.
    Role claim();
    QString lockPath() const { return m_places.lockFile; }

signals:
    // A later start asked for the window.
    void showRequested();

private:
    void answer();

    SessionPlaces m_places;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
