// The main window on Linux with nothing in between: the real maindialogImpl and its worker over
// the platform's own players, on a private session bus with two pelox-testplayer processes, and
// the display unit emulator on a pseudo-terminal. The window's buttons and slider reach the
// player the loop follows (the most recently active one), never the other, and the status line
// names it.
#include "AppTestSupport.h"
#include "MprisTestSupport.h"
#include "PtyLink.h"
#include "RemoteThread.h"
#include "maindialogImpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include <memory>

namespace {
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// What the window sent the player: its log's method calls and property writes, not the reads.
QStringList commandsIn(const QStringList &log)
{
    QStringList commands;
    for (const QString &line : log)
        if (line.startsWith(QLatin1String("Player.")) || line.startsWith(QLatin1String("Set ")))
            commands << line;
    return commands;
}

TEST(WindowOnTheBus, ButtonsAndSliderReachTheFollowedPlayer)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    bus.makeSessionBus(); // before anything in this process uses the session bus
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EmulatedUnit unit;
    PtyLink link { unit };
    ASSERT_TRUE(link.start(dir.filePath(QStringLiteral("unit")).toStdString())) << link.error();
    ASSERT_TRUE(writePeloxIni(dir, QString::fromStdString(link.path())));
    const QString previousDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));

    const QStringList paused = { QStringLiteral("--status"), QStringLiteral("Paused") };
    TestPlayerProcess other(uniqueName("a_other"), paused);
    TestPlayerProcess followed(uniqueName("b_followed"), paused);
    ASSERT_TRUE(other.start());
    ASSERT_TRUE(followed.start());
    // Played last, and second by bus name: followed only by the most-recently-active rule.
    ASSERT_TRUE(followed.call(PlayerInterface, QStringLiteral("Play")));

    auto window = std::make_unique<maindialogImpl>();
    const QString named = followed.name() + QStringLiteral(": ");
    EXPECT_TRUE(waitUntil([&] { return window->lblTime->text().startsWith(named); }, 10000))
        << window->lblTime->text().toStdString();

    struct Row
    {
        QPushButton *button;
        const char *sent;
    };
    // Stop comes before Play, so Play starts a stopped player (MPRIS Play).
    const Row rows[]
        = { { window->btnNext, "Player.Next" }, { window->btnPrevious, "Player.Previous" },
              { window->btnStop, "Player.Stop" }, { window->btnPlay, "Player.Play" } };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.sent);
        const int before = int(followed.log().size());
        row.button->click();
        EXPECT_EQ(commandsIn(followed.log().mid(before)), QStringList { QLatin1String(row.sent) });
    }
    window->Slider2->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_DOUBLE_EQ(followed.property(PlayerInterface, QStringLiteral("Volume")).toDouble(), 1.0);
    EXPECT_EQ(commandsIn(other.log()), QStringList {}) << "the other player is left alone";

    RemoteThread *worker = window->worker();
    window.reset();
    EXPECT_TRUE(worker->wait(5000));
    QDir::setCurrent(previousDir);
}
} // namespace
