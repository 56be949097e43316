// The real pelox program as a child process: it refuses to run without Winamp (on Linux: without
// an MPRIS player on the session bus) and without its serial port, each time with its message and
// exit status 0, a normal run shows the window, fills its labels and ends cleanly when the
// window is closed in the middle of the worker's cycle, and the port is found in the user's
// PELOX.INI when the current directory has none.
#include "AppTestSupport.h"
#include "ChildProcess.h"
#include "MprisTestSupport.h"
#include "PtyLink.h"
#include "SerialPort.h"
#include "SettingsScratch.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <unistd.h>

// The private bus and the stand-in player start with a child-process modifier (the death signal
// that ties them to this process), so QProcess forks this multi-threaded process; the child only
// sets that signal and runs the program. The one thread of the tests' own is the emulated unit's
// link, which shares the unit under the emulator's own locks; the others are Qt's (QtDBus's
// connection thread, for the tray's watcher double), whose hand-overs to the main thread lie
// wholly inside the uninstrumented Qt and libdbus, so what those libraries do in memory is not
// reported in this process (pelox itself, the child, keeps the narrow list of tsan.supp). (Read
// by ThreadSanitizer only; unused otherwise.)
extern "C" const char *__tsan_default_options()
{
    return "die_after_fork=0:ignore_noninstrumented_modules=1:"
           "suppressions=" PELOX_TSAN_SUPPRESSIONS;
}

namespace {

// On Linux the players are media players on the session bus, and the message says so.
const QString NoWinampText = QString::fromUtf8(
    "message title=Pelox text=Lecteur multimédia introuvable\\nlancez un lecteur multimédia (VLC, "
    "mpv, Rhythmbox…)\\npuis Pelox");
const QString NoPortText = QString::fromUtf8(
    "message title=Pelox text=Problème d'ouverture du port COM\\nPort COM déjà ouvert\\nou "
    "inexistant !\\nModifier le port COM dans\\ndans le fichier PELOX.INI");

QStringList linesStartingWith(const QStringList &lines, const QString &prefix)
{
    QStringList found;
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            found << line;
    return found;
}

// A fatal start-up: one message box, answered, no main window, exit status 0.
void expectFatalEnd(const PeloxRun &run, const QString &message)
{
    ASSERT_TRUE(run.finished) << run.driverLog.join('\n').toStdString();
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(linesStartingWith(run.driverLog, "message "), QStringList { message })
        << run.driverLog.join('\n').toStdString();
    const QStringList shown = linesStartingWith(run.driverLog, "shown ");
    ASSERT_EQ(shown.size(), 1) << run.driverLog.join('\n').toStdString();
    EXPECT_TRUE(shown[0].startsWith("shown QMessageBox ")) << shown[0].toStdString();
    EXPECT_EQ(run.driverLog.last(), "answered");
}

// The message's details line (its lines below the original text), escaped as the driver logs it.
QString detailsOf(const PeloxRun &run)
{
    const QStringList details = linesStartingWith(run.driverLog, "details ");
    return details.size() == 1 ? details[0].mid(8) : QString();
}

QString settingsLineFor(const QString &ini)
{
    return QStringLiteral("Fichier de réglages : ") + QDir(ini).absolutePath();
}

// Every pelox started here inherits the scratch settings' XDG_CONFIG_HOME, so the machine's own
// user PELOX.INI never takes part, and HOME and XDG_CONFIG_HOME are put back however a test ends.
class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid() && m_settings.isValid());
        ASSERT_TRUE(m_bus.start()); // with no player on it until startWinamp
    }
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // The stand-in player on the test's bus: what "Winamp is running" means here.
    bool startWinamp()
    {
        m_player = std::make_unique<TestPlayerProcess>(uniqueName("startup"),
            QStringList { QStringLiteral("--status"), QStringLiteral("Playing") }, m_bus.address());
        return m_player->start();
    }
    SettingsScratch m_settings;
    QTemporaryDir m_dir;
    PrivateBus m_bus;
    std::unique_ptr<TestPlayerProcess> m_player;
};

TEST_F(Startup, WithoutWinampItSaysSoAndNeverOpensThePort)
{
    // A port that could be opened, watched for any open at all.
    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start(path("unit").toStdString())) << link.error();
    ASSERT_TRUE(writePeloxIni(m_dir, QString::fromStdString(link.path())));
    OpenWatch watch(QString::fromStdString(link.slaveName()));
    ASSERT_TRUE(watch.isWatching());

    // The message keeps its text; stderr says which of the two it was.
    struct Case
    {
        QString address;
        const char *why;
    };
    const Case cases[] = {
        { QString(), "no D-Bus session bus" },
        { m_bus.address(), "no MPRIS player on the session bus" },
    };
    for (const Case &c : cases) {
        const QString &address = c.address;
        SCOPED_TRACE(address.isEmpty() ? "no bus" : "bus without a player");
        const PeloxRun run = runPelox(m_dir.path(), address);
        expectFatalEnd(run, NoWinampText);
        EXPECT_TRUE(run.standardError.contains(
            QStringLiteral("pelox: Winamp not found: ") + QLatin1String(c.why)))
            << run.standardError.toStdString();
        // Below the first lines: why (as on stderr), what waiting does, the settings file in use.
        const QString details = detailsOf(run);
        EXPECT_TRUE(details.startsWith(QStringLiteral("Cause : ") + QLatin1String(c.why)))
            << details.toStdString();
        EXPECT_TRUE(details.endsWith(
            QString::fromUtf8("\\nAttendre un lecteur : Pelox démarre dès qu'il en voit un.\\n")
            + settingsLineFor(path("PELOX.INI"))))
            << details.toStdString();
        EXPECT_EQ(linesStartingWith(run.driverLog, "buttons "),
            QStringList { QStringLiteral("buttons Attendre un lecteur|Fermer") });
        EXPECT_EQ(run.driverLog.size(), 5) << run.driverLog.join('\n').toStdString();
        EXPECT_FALSE(watch.wasOpened());
        EXPECT_EQ(link.bytesReceived(), 0u);
    }
}

TEST_F(Startup, WithWinampButNoUsablePortItSaysSoAfterFindingWinamp)
{
    ASSERT_TRUE(startWinamp());

    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start(path("unit").toStdString())) << link.error();
    SerialPort holder; // another program holding the line
    ASSERT_EQ(holder.open(link.path().c_str(), 57600, true, 100), 1);

    // The message stays the same; stderr names the port and the system's reason.
    const struct
    {
        QString port;
        const char *reason;
    } rows[] = {
        { path("missing"), "No such file or directory" },
        // Taken as written: neither a list nor a comment, nor a missing name.
        { path("missing,1;2"), "No such file or directory" },
        { QString(), "No such file or directory" },
        { QString::fromStdString(link.path()), "another program holds the port" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.port.toStdString());
        ASSERT_TRUE(writePeloxIni(m_dir, row.port));
        const PeloxRun run = runPelox(m_dir.path(), m_bus.address());
        expectFatalEnd(run, NoPortText);
        EXPECT_EQ(run.driverLog.size(), 5) << run.driverLog.join('\n').toStdString();
        EXPECT_TRUE(run.standardError.contains(
            "pelox: cannot open the serial port \"" + row.port + "\": " + row.reason))
            << run.standardError.toStdString();
        // Below the first lines: the port, the cause, the settings file in use.
        EXPECT_EQ(detailsOf(run),
            QStringLiteral("Port : ") + (row.port.isEmpty() ? "(aucun nom)" : row.port)
                + "\\nCause : " + row.reason + "\\n" + settingsLineFor(path("PELOX.INI")))
            << run.driverLog.join('\n').toStdString();
        EXPECT_EQ(linesStartingWith(run.driverLog, "buttons "),
            QStringList { QString::fromUtf8("buttons Réglages…|Fermer") });
    }
}

// Settings… on the port message opens the settings dialog; once it has named a port that opens,
// Pelox starts as it would have with that port, without another start.
TEST_F(Startup, APortChosenInTheSettingsFromThePortMessageStartsPelox)
{
    ASSERT_TRUE(startWinamp());
    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start(path("unit").toStdString())) << link.error();
    ASSERT_TRUE(writePeloxIni(m_dir, path("missing")));

    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_BUTTON"), QString::fromUtf8("Réglages…"));
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_SETTINGS"),
        path("PELOX.INI") + "=[Serial]\\nPort=" + QString::fromStdString(link.path()) + "\\n");
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_CLOSE"), QStringLiteral("after-status"));
    const PeloxRun run = runPelox(m_dir.path(), m_bus.address(), extra);
    const std::string log = run.driverLog.join('\n').toStdString();
    ASSERT_TRUE(run.finished) << log;
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(linesStartingWith(run.driverLog, "message "), QStringList { NoPortText }) << log;
    EXPECT_EQ(linesStartingWith(run.driverLog, "shown SettingsDialog ").size(), 1) << log;
    EXPECT_EQ(linesStartingWith(run.driverLog, "shown maindialogImpl ").size(), 1) << log;
    EXPECT_EQ(linesStartingWith(run.driverLog, "status ").size(), 1) << log;
    ASSERT_FALSE(unit.frames().empty());
    EXPECT_EQ(unit.frames()[0].opcode, 'C');
}

// "Wait for a player" on the no-player message does what --wait-for-player does: the window
// waits, and Pelox starts once a player appears.
TEST_F(Startup, WaitingFromTheNoPlayerMessageStartsWhenAPlayerAppears)
{
    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start(path("unit").toStdString())) << link.error();
    ASSERT_TRUE(writePeloxIni(m_dir, QString::fromStdString(link.path())));

    QProcess pelox;
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_BUTTON"), QStringLiteral("Attendre un lecteur"));
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_CLOSE"), QStringLiteral("after-status"));
    pelox.setProcessEnvironment(peloxEnvironment(m_dir.path(), m_bus.address(), extra));
    pelox.setWorkingDirectory(m_dir.path());
    pelox.start(QStringLiteral(PELOX_BINARY), {});
    ASSERT_TRUE(pelox.waitForStarted(5000));
    QFile logFile(path("driver.log"));
    const auto logHas = [&logFile](const char *line) {
        if (!logFile.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        const bool found = QString::fromUtf8(logFile.readAll()).contains(QLatin1String(line));
        logFile.close();
        return found;
    };
    ASSERT_TRUE(waitUntil([&] { return logHas("shown maindialogImpl "); }, 15000))
        << pelox.readAllStandardError().toStdString();
    EXPECT_FALSE(logHas("\nstatus ")); // no player, no cycle yet
    ASSERT_TRUE(startWinamp());
    EXPECT_TRUE(pelox.waitForFinished(20000)) << pelox.readAllStandardError().toStdString();
    EXPECT_EQ(pelox.exitCode(), 0);
    EXPECT_TRUE(logHas("clicked Attendre un lecteur"));
    EXPECT_TRUE(logHas("\nstatus "));
}

// A session bus lost while Pelox runs is told in the window's text view, not only on standard
// error, and the notice goes once a player is there again.
TEST_F(Startup, ALostBusIsToldInTheWindowUntilAPlayerIsBack)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.start(QStringLiteral("unix:path=") + path("bus")));
    TestPlayerProcess player(uniqueName("lostbus"),
        QStringList { QStringLiteral("--status"), QStringLiteral("Playing") }, bus.address());
    ASSERT_TRUE(player.start());
    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start(path("unit").toStdString())) << link.error();
    ASSERT_TRUE(writePeloxIni(m_dir, QString::fromStdString(link.path())));

    QProcess pelox;
    pelox.setProcessEnvironment(peloxEnvironment(m_dir.path(), bus.address()));
    pelox.setWorkingDirectory(m_dir.path());
    pelox.start(QStringLiteral(PELOX_BINARY), {});
    ASSERT_TRUE(pelox.waitForStarted(5000));
    const auto noticeLines = [this] {
        QFile log(path("driver.log"));
        if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
            return QStringList();
        return linesStartingWith(QString::fromUtf8(log.readAll()).split('\n'), "notice");
    };
    const auto logHas = [this](const char *start) {
        QFile log(path("driver.log"));
        return log.open(QIODevice::ReadOnly | QIODevice::Text)
            && !linesStartingWith(QString::fromUtf8(log.readAll()).split('\n'), start).isEmpty();
    };
    ASSERT_TRUE(waitUntil([&] { return logHas("status "); }, 15000))
        << pelox.readAllStandardError().toStdString();
    EXPECT_TRUE(noticeLines().isEmpty());

    ASSERT_TRUE(bus.restart()); // every connection, the player's too, is lost
    ASSERT_TRUE(waitUntil([&] { return !noticeLines().isEmpty(); }, 15000))
        << pelox.readAllStandardError().toStdString();
    EXPECT_TRUE(noticeLines().first().startsWith(QStringLiteral("notice Plus de lecteur : no ")))
        << noticeLines().join('\n').toStdString();

    TestPlayerProcess back(uniqueName("lostbus"),
        QStringList { QStringLiteral("--status"), QStringLiteral("Playing") }, bus.address());
    ASSERT_TRUE(back.start());
    EXPECT_TRUE(waitUntil([&] { return noticeLines().endsWith(QStringLiteral("notice ")); }, 15000))
        << noticeLines().join('\n').toStdString();
    pelox.kill();
    pelox.waitForFinished(5000);
}

TEST_F(Startup, ClosingTheWindowMidCycleEndsTheProcessCleanly)
{
    ASSERT_TRUE(startWinamp());
    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start(path("unit").toStdString())) << link.error();
    ASSERT_TRUE(writePeloxIni(m_dir, QString::fromStdString(link.path())));

    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_CLOSE"), QStringLiteral("after-status"));
    const PeloxRun run = runPelox(m_dir.path(), m_bus.address(), extra);
    const std::string log = run.driverLog.join('\n').toStdString();
    ASSERT_TRUE(run.finished) << log;
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << run.standardError.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();

    const QStringList shown = linesStartingWith(run.driverLog, "shown ");
    ASSERT_EQ(shown.size(), 1) << log;
    EXPECT_TRUE(
        shown[0].startsWith(QString::fromUtf8("shown maindialogImpl pos=10,10 size=400x300 "
                                              "title=Qt - Winamp Téléco Infrarouge + LCD     ")))
        << log;
    EXPECT_GT(shown[0].size(),
        QString::fromUtf8("shown maindialogImpl pos=10,10 size=400x300 title="
                          "Qt - Winamp Téléco Infrarouge + LCD     ")
            .size());
    const QStringList status = linesStartingWith(run.driverLog, "status ");
    ASSERT_EQ(status.size(), 1) << log;
    EXPECT_TRUE(status[0].endsWith(" ir=FFFFFFFF")) << log;
    EXPECT_EQ(run.driverLog.last(), "closing");
    EXPECT_TRUE(linesStartingWith(run.driverLog, "message ").isEmpty());

    // The LCD was cleared by the start-up, then the first cycle painted.
    const auto frames = unit.frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].opcode, 'C');
    for (const char *bad :
        { "QThread: Destroyed", "Sanitizer", "runtime error", "maindialogBase::" })
        EXPECT_FALSE(run.standardError.contains(QLatin1String(bad)))
            << run.standardError.toStdString();
}

// With a unit that never answers, the worker's cycle (every exchange tried to the end) lasts far
// longer than the process waits for it: the process still ends promptly, cleanly, with status 0.
TEST_F(Startup, ClosingWhileTheWorkerIsHeldUpBySilentUnitStillEndsPromptly)
{
    ASSERT_TRUE(startWinamp());
    EmulatedUnit unit;
    unit.setSilent(true);
    PtyLink link(unit);
    ASSERT_TRUE(link.start(path("unit").toStdString())) << link.error();
    ASSERT_TRUE(writePeloxIni(m_dir, QString::fromStdString(link.path())));

    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_CLOSE"), QStringLiteral("after-status"));
    QElapsedTimer clock;
    clock.start();
    const PeloxRun run = runPelox(m_dir.path(), m_bus.address(), extra, 60000);
    const qint64 elapsedMs = clock.elapsed();
    ASSERT_TRUE(run.finished) << run.driverLog.join('\n').toStdString();
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit) << run.standardError.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(run.driverLog.last(), "closing");
    // Start-up's clearing alone tries 7 times; the cycle behind the close tries some 60 exchanges
    // of at least 110 ms each. Waiting that out would take well over 15 s.
    EXPECT_LT(elapsedMs, 15000);
    for (const char *bad : { "QThread: Destroyed", "Sanitizer", "runtime error", "pure virtual" })
        EXPECT_FALSE(run.standardError.contains(QLatin1String(bad)))
            << run.standardError.toStdString();
}

// Started from a desktop menu, pelox runs in the home folder with no PELOX.INI beside it: its port
// then comes from the user's configuration folder, unless the current directory has a PELOX.INI.
TEST_F(Startup, PortComesFromTheUserConfigurationFolderUnlessTheCurrentDirectoryHasOne)
{
    ASSERT_TRUE(startWinamp());
    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start(path("unit").toStdString())) << link.error();
    ASSERT_TRUE(SettingsScratch::write(m_settings.userIni(),
        "[Serial]\nPort=" + QByteArray(link.path().c_str()) + "\n", SettingsScratch::longAgo()));
    ASSERT_TRUE(QDir().mkpath(path("home")));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_CLOSE"), QStringLiteral("after-status"));

    const PeloxRun run = runPelox(path("home"), m_bus.address(), extra);
    const std::string log = run.driverLog.join('\n').toStdString();
    ASSERT_TRUE(run.finished) << log;
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(linesStartingWith(run.driverLog, "shown maindialogImpl ").size(), 1) << log;
    EXPECT_TRUE(linesStartingWith(run.driverLog, "message ").isEmpty()) << log;
    ASSERT_FALSE(unit.frames().empty());
    EXPECT_EQ(unit.frames()[0].opcode, 'C');

    // A PELOX.INI in the current directory wins, here naming a port that does not exist.
    QTemporaryDir here;
    ASSERT_TRUE(here.isValid());
    ASSERT_TRUE(writePeloxIni(here, path("missing")));
    const PeloxRun local = runPelox(here.path(), m_bus.address(), extra);
    expectFatalEnd(local, NoPortText);
}

// Entries of [Keys] that cannot be used are reported on standard error, one line each, naming the
// file, the line and the reason; the start goes on as without them.
TEST_F(Startup, BadKeysEntriesAreReportedAndTheStartGoesOn)
{
    ASSERT_TRUE(startWinamp());
    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start(path("unit").toStdString())) << link.error();
    // [Serial] takes lines 1 and 2, [Keys] line 3.
    ASSERT_TRUE(writePeloxIni(m_dir, QString::fromStdString(link.path()),
        "[Keys]\n"
        "0x02730C00=0x800F0420, 0x800F8420\n"
        "0x12345678=0x800F0001\n"
        "0x027C0000=0x800F0005, zz\n"
        "0x02720000=0xFFFFFFFF\n"
        "0x02730200=0x800F0420\n"
        "0x02018000=0x02018000\n"));

    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_CLOSE"), QStringLiteral("after-status"));
    const PeloxRun run = runPelox(m_dir.path(), m_bus.address(), extra);
    ASSERT_TRUE(run.finished) << run.driverLog.join('\n').toStdString();
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(linesStartingWith(run.driverLog, "status ").size(), 1)
        << run.driverLog.join('\n').toStdString();
    EXPECT_TRUE(linesStartingWith(run.driverLog, "message ").isEmpty());

    const QString ini = QDir::toNativeSeparators(path("PELOX.INI"));
    const QStringList expected = {
        ini + ":5: [Keys] \"0x12345678\" is not a code of the key table; line ignored",
        ini + ":6: [Keys] \"zz\" is not a 32-bit hexadecimal code; ignored",
        ini + ":7: [Keys] 0xFFFFFFFF means no key and cannot be given to a row; ignored",
        ini + ":8: [Keys] 0x800F0420 is already given to 0x02730C00 on line 4; ignored",
        ini + ":9: [Keys] 0x02018000 is mapped to itself; ignored",
    };
    EXPECT_EQ(linesStartingWith(run.standardError.split('\n'), ini), expected)
        << run.standardError.toStdString();
}

// With its standard error on a pipe whose reader has gone, each message fails to be written and
// Pelox goes on: past the [Keys] message of its start, to a normal run and a clean end.
TEST_F(Startup, StandardErrorWithoutAReaderDoesNotEndIt)
{
    ASSERT_TRUE(startWinamp());
    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start(path("unit").toStdString())) << link.error();
    ASSERT_TRUE(writePeloxIni(
        m_dir, QString::fromStdString(link.path()), "[Keys]\n0x12345678=0x800F0001\n"));

    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_CLOSE"), QStringLiteral("after-status"));
    const PeloxRun run = runPelox(m_dir.path(), m_bus.address(), extra, 30000, [] {
        // A pipe without a reader as standard error, and SIGPIPE as a program gets it by default.
        int ends[2];
        if (::pipe(ends) == 0) {
            ::close(ends[0]);
            ::dup2(ends[1], 2);
            ::close(ends[1]);
        }
        ::signal(SIGPIPE, SIG_DFL);
    });
    ASSERT_TRUE(run.finished) << run.driverLog.join('\n').toStdString();
    EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_EQ(linesStartingWith(run.driverLog, "status ").size(), 1)
        << run.driverLog.join('\n').toStdString();
    EXPECT_EQ(run.driverLog.last(), "closing");
}

} // namespace
