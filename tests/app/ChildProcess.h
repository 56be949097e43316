// Runs the real pelox program as a child process for the start-up tests: a private D-Bus session
// bus with or without the stand-in MPRIS player (on Linux a player on the bus is what "Winamp is
// running" means), a scratch directory with PELOX.INI as the working directory, the test driver
// plugin as the user at the screen, and a watch that tells whether a path was ever opened.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

// A dbus-daemon of the test's own; address() is empty when it did not start.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// pelox-testplayer on a bus; ready() once it has claimed its name.
class StandInPlayer
{
public:
    StandInPlayer(const QString &busAddress, const QString &logPath);
    ~StandInPlayer();
    bool ready() const { return m_ready; }

private:
    QProcess m_player;
    bool m_ready = false;
};

// Reports whether the file at a path was opened by anyone after the watch began (inotify).
class OpenWatch
{
public:
    explicit OpenWatch(const QString &path);
    ~OpenWatch();
    bool isWatching() const { return m_watch >= 0; }
    bool wasOpened() const;

private:
    int m_fd = -1;
    int m_watch = -1;
};

struct PeloxRun
{
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QStringList driverLog; // the lines the test driver wrote
    QString standardError;
};

// Runs pelox in workDir on the given bus (empty: an address where no bus listens) with the test
// driver loaded; extra holds more environment variables. Waits at most timeoutMs.
PeloxRun runPelox(const QString &workDir, const QString &busAddress,
    const QProcessEnvironment &extra = {}, int timeoutMs = 30000);
