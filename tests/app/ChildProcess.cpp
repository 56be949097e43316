// The child-process plumbing of the start-up tests: the open watch and one run of pelox with the
// test driver plugin.
#include "ChildProcess.h"

#include <QDir>
#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

OpenWatch::OpenWatch(const QString &path)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0)
        m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN);
}

OpenWatch::~OpenWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool OpenWatch::wasOpened() const
{
    alignas(inotify_event) char buffer[4096];
    bool opened = false;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return opened;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            opened |= (event->mask & IN_OPEN) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

QProcessEnvironment peloxEnvironment(
    const QString &workDir, const QString &busAddress, const QProcessEnvironment &extra)
{
    const QString logPath = QDir(workDir).filePath(QStringLiteral("driver.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(PELOX_TEST_PLUGIN_DIR));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("peloxtestdriver"));
    env.insert(QStringLiteral("PELOX_TEST_DRIVER_LOG"), logPath);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
        busAddress.isEmpty()
            ? QStringLiteral("unix:path=") + QDir(workDir).filePath(QStringLiteral("no-bus"))
            : busAddress);
    // The window's texts are checked in the original language, whatever the user's locale.
    for (const char *name : { "LC_ALL", "LC_MESSAGES", "LANGUAGE" })
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    // A fatal message ends pelox with exit() from inside its window's constructor, and the
    // window's worker, port and controller live until the process ends: in a sanitizer build
    // neither is a leak worth failing the exit status for.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // Under ThreadSanitizer, pelox's own code is checked everywhere; what the uninstrumented
    // libraries do in memory is left out, besides the suppressions: in a whole start-up Qt's own
    // threads (QtDBus's, the xcb reader, Qt Gui's image thread pool) hand over to one another
    // under Qt's locks in functions that carry no name an entry could give.
    env.insert(QStringLiteral("TSAN_OPTIONS"),
        QStringLiteral("ignore_noninstrumented_modules=1:suppressions=" PELOX_TSAN_SUPPRESSIONS));
    env.insert(extra);
    return env;
}

PeloxRun runPelox(const QString &workDir, const QString &busAddress,
    const QProcessEnvironment &extra, int timeoutMs, const std::function<void()> &childSetup)
{
    const QString logPath = QDir(workDir).filePath(QStringLiteral("driver.log"));
    QFile::remove(logPath);
    const QProcessEnvironment env = peloxEnvironment(workDir, busAddress, extra);

    QProcess pelox;
    pelox.setProcessEnvironment(env);
    pelox.setWorkingDirectory(workDir);
    if (childSetup)
        pelox.setChildProcessModifier(childSetup);
    pelox.start(QStringLiteral(PELOX_BINARY), {});
    PeloxRun run;
    run.finished = pelox.waitForStarted(5000) && pelox.waitForFinished(timeoutMs);
    if (!run.finished) {
        pelox.kill();
        pelox.waitForFinished(5000);
    }
    run.exitStatus = pelox.exitStatus();
    run.exitCode = pelox.exitCode();
    run.standardError = QString::fromUtf8(pelox.readAllStandardError());
    run.standardOutput = QString::fromUtf8(pelox.readAllStandardOutput());
    QFile log(logPath);
    if (log.open(QIODevice::ReadOnly | QIODevice::Text))
        run.driverLog = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    return run;
}
