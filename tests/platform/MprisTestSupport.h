// Test support for everything that talks MPRIS: a private session bus for the test process,
// and pelox-testplayer run as a child process with its own bus name and call log.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// Starts dbus-daemon --session and points this process (and its children) at it through
// DBUS_SESSION_BUS_ADDRESS. Must run before the first use of the session bus. The daemon dies
// with the test process.
class PrivateBus
{
public:
    bool start();
    ~PrivateBus();
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// A name no other test process uses: stem_<pid>_<n>.
QString uniqueName(const char *stem);

class TestPlayerProcess
{
public:
    // name is the bus-name suffix; extra arguments go to pelox-testplayer as they are.
    explicit TestPlayerProcess(const QString &name, const QStringList &arguments = {});
    ~TestPlayerProcess();

    // Starts the player and waits until its bus name is there.
    bool start();
    // Ends the player at once (SIGKILL) and waits until its bus name is gone.
    bool kill();

    QString name() const { return m_name; }
    QString busName() const;
    // The lines of the call log so far.
    QStringList log() const;
    // A call straight to the player (not through the bridge), for changing its state in a test.
    bool call(const QString &interface, const QString &member, const QVariantList &arguments = {});
    // A property read straight from the player (containers stay QDBusArgument).
    QVariant property(const QString &interface, const QString &name);
    // The mpris:trackid of the player's current track.
    QString trackId();

private:
    QString m_name;
    QStringList m_arguments;
    QTemporaryDir m_dir;
    QProcess m_process;
};

bool busNameHasOwner(const QString &busName);
