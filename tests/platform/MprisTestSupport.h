// Test support for everything that talks MPRIS, shared by the bridge's tests, the application's
// start-up tests and the end-to-end test: a private session bus of the test's own, and
// pelox-testplayer run as a child process on it with its own bus name and call log.
#pragma once

#include "MprisBridge.h"
#include "Player.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <map>
#include <string>

// A dbus-daemon --session of the test's own. It dies with the test process.
class PrivateBus
{
public:
    // Starts the daemon; false when it did not come up with an address. With an address
    // ("unix:path=..."), it listens there, and restart() can start it again at the same place.
    bool start(const QString &address = {});
    // Kills the daemon (every connection to it is lost) and starts a new one at the same address.
    bool restart();
    // Stops the daemon (SIGSTOP) and lets it go on (SIGCONT): its connections stay, unanswered.
    bool pause();
    bool resume();
    ~PrivateBus();
    QString address() const { return m_address; }
    // Makes this bus the session bus of this process and of the children it starts later
    // (DBUS_SESSION_BUS_ADDRESS). Call before the first use of the session bus.
    void makeSessionBus() const;

private:
    QProcess m_daemon;
    QString m_address;
    QString m_fixedAddress;
};

// No periodic read during a test unless it asks for one: what the mirror shows then came from
// the first read or from a signal, and a call log holds only what the commands sent.
constexpr std::chrono::hours NoRefresh { 1 };

// PELOX.INI keys and their values; a key not listed is empty.
using Settings = std::map<std::string, QString>;

// The bridge's options with these settings and this period between full reads.
MprisBridge::Options optionsWith(
    const Settings &settings, std::chrono::milliseconds refresh = NoRefresh);

// Whether the player, searched for again each time, is found and read in full (it has a title)
// within 5 s.
bool mirrored(Player &player);

// How many lines of a call log start with start ("Player.Next", "GetAll Player").
int callsStartingWith(const QStringList &log, const QString &start);

// A name no other test process uses: stem_<pid>_<n>.
QString uniqueName(const char *stem);

// Polls predicate until it holds or timeoutMs passes; returns whether it held. Processes no
// events: for conditions that other processes or threads make true.
bool eventually(const std::function<bool()> &predicate, int timeoutMs = 5000);

class TestPlayerProcess
{
public:
    // name is the bus-name suffix; extra arguments go to pelox-testplayer as they are. The player
    // runs on the bus at busAddress, or on this process's session bus when that is empty.
    explicit TestPlayerProcess(
        const QString &name, const QStringList &arguments = {}, const QString &busAddress = {});
    ~TestPlayerProcess();

    // Starts the player and waits until its bus name is there (on a bus of its own: until the
    // player says it has claimed the name).
    bool start();
    // Ends the player at once (SIGKILL) and waits until its bus name is gone (on a bus of its
    // own: until it has ended).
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
    // The player's bus as this process sees it; on a bus of its own, connected at first use.
    QDBusConnection bus() const;
    bool onBus() const;

    QString m_name;
    QStringList m_arguments;
    QString m_busAddress;
    QString m_connectionName; // of the connection to m_busAddress, when one is given
    mutable bool m_connected = false; // whether that connection was made
    QTemporaryDir m_dir;
    QProcess m_process;
};
