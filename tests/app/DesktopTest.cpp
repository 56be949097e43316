// pelox on a desktop: under Xvfb with Qt's xcb platform and a private session bus, with a
// StatusNotifierWatcher double there (a desktop with a tray) or without one (no tray). With the
// tray the item's menu has its four entries and follows the window, closing the window only hides
// it, a click on the icon shows it, --hidden starts with the icon only, and Quit ends Pelox; with
// no tray, --hidden still shows the window and closing it ends Pelox. A second start of the same
// session shows the first's window and ends, and a killed Pelox's lock does not stop the next.
#include "AppTestSupport.h"
#include "ChildProcess.h"
#include "DesktopSupport.h"
#include "MprisTestSupport.h"
#include "PtyLink.h"
#include "SerialPort.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The remote's show/hide key.
constexpr std::uint32_t ShowHideKey = 0x02040C00;
const QString HideEntry = QStringLiteral("Masquer Pelox");
const QString ShowEntry = QStringLiteral("Afficher Pelox");
const QStringList EntriesAfter = { QString::fromUtf8("Réglages…"),
    QString::fromUtf8("À propos de Pelox"), QStringLiteral("Quitter") };

// pelox in the background, in the fixture's folder, on its display and bus.
class BackgroundPelox
{
public:
    BackgroundPelox(const QString &workDir, const QProcessEnvironment &env)
        : m_log(QDir(workDir).filePath(QStringLiteral("driver.log")))
    {
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(workDir);
    }
    ~BackgroundPelox()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool start(const QStringList &arguments)
    {
        m_process.start(QStringLiteral(PELOX_BINARY), arguments);
        return m_process.waitForStarted(5000);
    }
    bool logHas(const QString &start) const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return false;
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n')) {
            if (line.startsWith(start))
                return true;
        }
        return false;
    }
    bool finishes(int timeoutMs)
    {
        return waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    QProcess &process() { return m_process; }
    // All that pelox wrote on standard error so far (kept, so that it can be asked again).
    std::string standardError()
    {
        m_standardError += m_process.readAllStandardError().toStdString();
        return m_standardError;
    }

private:
    QString m_log;
    QProcess m_process;
    std::string m_standardError;
};

class Desktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_display.start());
        ASSERT_TRUE(m_bus.start());
        m_playerName = uniqueName("desktop");
        m_player = std::make_unique<TestPlayerProcess>(m_playerName,
            QStringList { QStringLiteral("--status"), QStringLiteral("Playing") }, m_bus.address());
        ASSERT_TRUE(m_player->start());
        m_link = std::make_unique<PtyLink>(m_unit);
        ASSERT_TRUE(m_link->start(m_dir.filePath(QStringLiteral("unit")).toStdString()))
            << m_link->error();
        ASSERT_TRUE(writePeloxIni(m_dir, QString::fromStdString(m_link->path())));
    }

    // The environment of a pelox on the fixture's display and bus, its user configuration in
    // the fixture's folder.
    QProcessEnvironment environment(const QProcessEnvironment &extra = {}) const
    {
        QProcessEnvironment env = peloxEnvironment(m_dir.path(), m_bus.address(), extra);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_display.display());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        return env;
    }

    // With the watcher: the service of the first item that registers, within the time given.
    QString registeredItem(int timeoutMs = 15000)
    {
        waitUntil([this] { return !m_watcher.items().isEmpty(); }, timeoutMs);
        return m_watcher.items().value(0);
    }
    QStringList menuOf(const QString &item) const
    {
        return trayMenuLabels(m_watcher.connection(), item);
    }
    // Waits until the item's menu has first as its first entry, followed by the other three.
    bool menuComes(const QString &item, const QString &first)
    {
        return waitUntil(
            [&] { return menuOf(item) == QStringList { first } + EntriesAfter; }, 10000);
    }

    QTemporaryDir m_dir;
    VirtualDisplay m_display;
    PrivateBus m_bus;
    StatusNotifierWatcher m_watcher;
    QString m_playerName;
    std::unique_ptr<TestPlayerProcess> m_player;
    EmulatedUnit m_unit;
    std::unique_ptr<PtyLink> m_link;
};

TEST_F(Desktop, TrayMenuFollowsTheWindowClosingHidesAndQuitEnds)
{
    ASSERT_TRUE(m_watcher.start(m_bus.address()));
    // No player named in the settings: the tool tip names the one the loop follows.
    ASSERT_TRUE(writePeloxIni(m_dir, QString::fromStdString(m_link->path())));
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_CLOSE"), QStringLiteral("after-status"));
    BackgroundPelox pelox(m_dir.path(), environment(extra));
    ASSERT_TRUE(pelox.start({}));
    const QString item = registeredItem();
    ASSERT_FALSE(item.isEmpty()) << pelox.standardError();

    // The tool tip names Pelox, the player and, once the first cycle has shown it, the title.
    QString tip;
    EXPECT_TRUE(waitUntil(
        [&] {
            tip = trayToolTipOf(m_watcher.connection(), item);
            // The first track's title.
            return tip == QStringLiteral("Pelox\n") + m_playerName + "\nLes Erables - Cafe Noel";
        },
        10000))
        << tip.toStdString();

    // The driver closes the window as soon as the first cycle shows its status: with a tray that
    // hides the window, the menu then offers to show it, and Pelox runs on.
    ASSERT_TRUE(waitUntil([&] { return pelox.logHas(QStringLiteral("closing")); }, 15000))
        << pelox.standardError();
    EXPECT_TRUE(menuComes(item, ShowEntry)) << menuOf(item).join('|').toStdString();
    EXPECT_TRUE(pelox.running());

    // About Pelox, the window hidden: its box names the version, the settings file, the port and
    // Qt; dismissing it (the driver presses Return) leaves Pelox running in the tray.
    ASSERT_TRUE(
        clickTrayMenuEntry(m_watcher.connection(), item, QString::fromUtf8("À propos de Pelox")));
    const QString about = QString::fromUtf8("message title=À propos de Pelox text=Pelox ")
        + PELOX_VERSION
        + QString::fromUtf8(", télécommande et afficheur\\n\\nFichier de réglages : ")
        + m_dir.filePath(QStringLiteral("PELOX.INI")) + "\\nPort : "
        + QString::fromStdString(m_link->path()) + "\\nQt " + qVersion() + "\\nLicence MIT\\n";
    ASSERT_TRUE(waitUntil([&] { return pelox.logHas(about); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return pelox.logHas(QStringLiteral("answered")); }, 10000));
    EXPECT_TRUE(menuComes(item, ShowEntry));
    EXPECT_TRUE(pelox.running());

    // Settings…, the window still hidden: the settings dialog (which the driver closes).
    ASSERT_TRUE(clickTrayMenuEntry(m_watcher.connection(), item, QString::fromUtf8("Réglages…")));
    EXPECT_TRUE(
        waitUntil([&] { return pelox.logHas(QStringLiteral("shown SettingsDialog ")); }, 10000));
    EXPECT_TRUE(menuComes(item, ShowEntry));
    EXPECT_TRUE(pelox.running());

    // Its show entry brings the window back, and the entry then offers to hide it.
    ASSERT_TRUE(clickTrayMenuEntry(m_watcher.connection(), item, ShowEntry));
    EXPECT_TRUE(menuComes(item, HideEntry)) << menuOf(item).join('|').toStdString();

    const std::size_t framesBefore = m_unit.frames().size();
    ASSERT_TRUE(clickTrayMenuEntry(m_watcher.connection(), item, QStringLiteral("Quitter")));
    ASSERT_TRUE(pelox.finishes(15000)) << pelox.standardError();
    EXPECT_EQ(pelox.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pelox.process().exitCode(), 0) << pelox.standardError();
    EXPECT_GT(framesBefore, 0u);
    // The port was closed: it opens again for another holder.
    SerialPort next;
    EXPECT_EQ(next.open(m_link->path().c_str(), 57600, true, 100), 1);
}

TEST_F(Desktop, HiddenStartShowsNoWindowUntilTheIconIsClicked)
{
    ASSERT_TRUE(m_watcher.start(m_bus.address()));
    BackgroundPelox pelox(m_dir.path(), environment());
    ASSERT_TRUE(pelox.start({ QStringLiteral("--hidden") }));
    const QString item = registeredItem();
    ASSERT_FALSE(item.isEmpty()) << pelox.standardError();
    ASSERT_TRUE(menuComes(item, ShowEntry)) << menuOf(item).join('|').toStdString();
    // The window, had it been shown, would have been before the icon reached the bus.
    EXPECT_FALSE(pelox.logHas(QStringLiteral("shown maindialogImpl ")));

    ASSERT_TRUE(activateTrayItem(m_watcher.connection(), item));
    EXPECT_TRUE(
        waitUntil([&] { return pelox.logHas(QStringLiteral("shown maindialogImpl ")); }, 10000));
    EXPECT_TRUE(menuComes(item, HideEntry)) << menuOf(item).join('|').toStdString();

    // The remote's show/hide key hides it as before, and the entry follows.
    m_unit.holdKey(ShowHideKey, 1);
    EXPECT_TRUE(menuComes(item, ShowEntry)) << menuOf(item).join('|').toStdString();
    ASSERT_TRUE(clickTrayMenuEntry(m_watcher.connection(), item, QStringLiteral("Quitter")));
    EXPECT_TRUE(pelox.finishes(15000));
}

// No tray on the desktop: --hidden shows the window anyway and says why, and closing the window
// ends Pelox as it always did.
TEST_F(Desktop, WithoutATrayHiddenShowsTheWindowAndClosingEnds)
{
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_CLOSE"), QStringLiteral("after-status"));
    BackgroundPelox pelox(m_dir.path(), environment(extra));
    ASSERT_TRUE(pelox.start({ QStringLiteral("--hidden") }));
    ASSERT_TRUE(pelox.finishes(20000));
    EXPECT_EQ(pelox.process().exitCode(), 0) << pelox.standardError();
    EXPECT_TRUE(pelox.logHas(QStringLiteral("shown maindialogImpl ")));
    EXPECT_TRUE(pelox.logHas(QStringLiteral("closing")));
    EXPECT_NE(
        pelox.standardError().find("pelox: no system tray on this desktop; the window is shown"),
        std::string::npos);
}

TEST_F(Desktop, ASecondStartShowsTheFirstsWindowAndAKilledOnesLockDoesNotBlock)
{
    ASSERT_TRUE(m_watcher.start(m_bus.address()));
    BackgroundPelox first(m_dir.path(), environment());
    ASSERT_TRUE(first.start({ QStringLiteral("--hidden") }));
    const QString item = registeredItem();
    ASSERT_FALSE(item.isEmpty()) << first.standardError();
    ASSERT_TRUE(menuComes(item, ShowEntry));
    ASSERT_FALSE(first.logHas(QStringLiteral("shown maindialogImpl ")));

    BackgroundPelox second(m_dir.path(), environment());
    ASSERT_TRUE(second.start({}));
    ASSERT_TRUE(second.finishes(15000));
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0) << second.standardError();
    EXPECT_EQ(second.process().readAllStandardOutput(),
        QByteArray("pelox: already running; its window is shown\n"));
    EXPECT_TRUE(
        waitUntil([&] { return first.logHas(QStringLiteral("shown maindialogImpl ")); }, 10000));
    EXPECT_TRUE(menuComes(item, HideEntry));

    // Killed, the first leaves its lock behind; the next start takes it over and runs (on a
    // unit of its own: the killed one could not give its port back as a clean end does).
    first.process().kill();
    ASSERT_TRUE(first.finishes(10000));
    QFile::remove(m_dir.filePath(QStringLiteral("driver.log")));
    EmulatedUnit otherUnit;
    PtyLink otherLink(otherUnit);
    ASSERT_TRUE(otherLink.start(m_dir.filePath(QStringLiteral("unit2")).toStdString()));
    ASSERT_TRUE(writePeloxIni(m_dir, QString::fromStdString(otherLink.path())));
    BackgroundPelox third(m_dir.path(), environment());
    ASSERT_TRUE(third.start({}));
    EXPECT_TRUE(
        waitUntil([&] { return third.logHas(QStringLiteral("shown maindialogImpl ")); }, 15000))
        << third.standardError();
    EXPECT_TRUE(third.running()) << third.standardError();
}

} // namespace
