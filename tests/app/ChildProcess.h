// Runs the real pelox program as a child process for the start-up tests: on a given D-Bus session
// bus (MprisTestSupport.h gives a private one and the stand-in MPRIS player; on Linux a player on
// the bus is what "Winamp is running" means), with a scratch directory holding PELOX.INI as the
// working directory and the test driver plugin as the user at the screen; and a watch that tells
// whether a path was ever opened.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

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
    QString standardOutput;
};

// Runs pelox in workDir on the given bus (empty: an address where no bus listens) with the test
// driver loaded, in a C locale; extra holds more environment variables (LANG among them, to run
// in another). Waits at most timeoutMs. When given, childSetup runs in the child just before
// pelox is started there (its standard streams already set up).
PeloxRun runPelox(const QString &workDir, const QString &busAddress,
    const QProcessEnvironment &extra = {}, int timeoutMs = 30000,
    const std::function<void()> &childSetup = {});

// The environment runPelox gives pelox, for a test that runs it by itself.
QProcessEnvironment peloxEnvironment(
    const QString &workDir, const QString &busAddress, const QProcessEnvironment &extra = {});
