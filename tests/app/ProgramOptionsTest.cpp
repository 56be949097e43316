// The three programs' command lines, run as child processes: --help and --version answer and
// exit 0, an unknown option is refused with status 2; the language of pelox's texts follows the
// locale and PELOX.INI's [General] Language; pelox --wait-for-player, started before any
// player, waits (saying so once) and starts as soon as one appears; and pelox with the test
// player at full volume shows it on the slider and keeps it at full on the first volume-up.
#include "AppTestSupport.h"
#include "ChildProcess.h"
#include "MprisTestSupport.h"
#include "PeloxBesideAUnit.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString output;
    QString error;
};

ProgramRun runProgram(const char *program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QString::fromLocal8Bit(program), arguments);
    ProgramRun run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.error = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(ProgramOptions, HelpVersionAndUnknownOptionsOfTheThreePrograms)
{
    const QString version = QStringLiteral(" " PELOX_VERSION "\n");
    const struct
    {
        const char *program;
        const char *name;
        const char *usage; // what --help prints first
        const char *refusal; // what an unknown option gives on stderr
    } rows[] = {
        { PELOX_BINARY, "pelox", "usage: pelox [options]", "pelox: unknown option --bogus" },
        { PELOX_EMULATOR_BINARY, "pelox-emulator", "usage: pelox-emulator [options]",
            "pelox-emulator: unknown option --bogus" },
        { PELOX_TESTPLAYER_BINARY, "pelox-testplayer",
            "Usage: ", "pelox-testplayer: Unknown option 'bogus'." },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramRun help = runProgram(row.program, { QStringLiteral("--help") });
        EXPECT_EQ(help.exitCode, 0) << help.error.toStdString();
        EXPECT_TRUE(help.output.startsWith(QLatin1String(row.usage))) << help.output.toStdString();
        EXPECT_TRUE(help.output.contains(QLatin1String("--version"))) << help.output.toStdString();

        const ProgramRun shown = runProgram(row.program, { QStringLiteral("--version") });
        EXPECT_EQ(shown.exitCode, 0) << shown.error.toStdString();
        EXPECT_EQ(shown.output, QLatin1String(row.name) + version);

        const ProgramRun refused = runProgram(row.program, { QStringLiteral("--bogus") });
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_TRUE(refused.error.startsWith(QLatin1String(row.refusal)))
            << refused.error.toStdString();
        EXPECT_TRUE(refused.output.isEmpty()) << refused.output.toStdString();
    }
    const ProgramRun wait = runProgram(PELOX_BINARY, { QStringLiteral("--help") });
    EXPECT_TRUE(wait.output.contains(QLatin1String("--wait-for-player")));
}

// The fatal message of a start without a player, in the language chosen.
TEST(ProgramOptions, TextsAreFrenchInCAndFrenchLocalesEnglishInEnglishOnesUnlessTheIniSays)
{
    const QString french = QString::fromUtf8(
        "message title=Pelox text=Lecteur multimédia introuvable\\nlancez un lecteur multimédia "
        "(VLC, mpv, Rhythmbox…)\\npuis Pelox");
    const QString english = QString::fromUtf8(
        "message title=Pelox text=No media player found\\nstart a media player (VLC, mpv, "
        "Rhythmbox…)\\nthen Pelox");
    const struct
    {
        const char *lang;
        const char *language; // [General] Language, nullptr: none
        const QString &expected;
    } rows[] = {
        { "C", nullptr, french },
        { "POSIX", nullptr, french },
        { "fr_FR.UTF-8", nullptr, french },
        { "en_US.UTF-8", nullptr, english },
        { "en_GB.UTF-8", "fr", french },
        { "C", "en", english },
    };
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.lang) + " / " + (row.language ? row.language : "-"));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QByteArray general
            = row.language ? QByteArray("[General]\nLanguage=") + row.language + "\n" : "";
        ASSERT_TRUE(writePeloxIni(dir, dir.filePath(QStringLiteral("unused")), general));
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("LANG"), QString::fromLatin1(row.lang));
        const PeloxRun run = runPelox(dir.path(), bus.address(), extra);
        ASSERT_TRUE(run.finished) << run.driverLog.join('\n').toStdString();
        const QStringList messages = run.driverLog.filter(QStringLiteral("message "));
        EXPECT_EQ(messages, QStringList { row.expected }) << run.driverLog.join('\n').toStdString();
    }
}

// Started at login before any player: the window shows that it waits, stderr says so once, no
// port is opened; once a player appears the start goes on and the LCD shows its track.
TEST(ProgramOptions, WaitForPlayerWaitsThenStartsWhenAPlayerAppears)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PELOX_TEST_DRIVER_CLOSE"), QStringLiteral("after-status"));
    PeloxBesideAUnit run;
    ASSERT_TRUE(run.start(bus.address(), { QStringLiteral("--wait-for-player") }, extra))
        << run.link.error();
    EmulatedUnit &unit = run.unit;
    QProcess &pelox = run.pelox;
    const auto driverLog = [&] { return run.driverLog(); };
    ASSERT_TRUE(waitUntil(
        [&] { return driverLog().contains(QLatin1String("shown maindialogImpl")); }, 20000))
        << driverLog().toStdString();
    // A few of its one-second looks for a player.
    QThread::msleep(2500);
    EXPECT_EQ(pelox.state(), QProcess::Running);
    EXPECT_FALSE(driverLog().contains(QLatin1String("message "))) << driverLog().toStdString();
    EXPECT_EQ(unit.frameCount(), 0u) << "no port is opened before a player is there";

    TestPlayerProcess player(uniqueName("waited"), {}, bus.address());
    ASSERT_TRUE(player.start());
    ASSERT_TRUE(pelox.waitForFinished(30000)) << driverLog().toStdString();
    const QString error = QString::fromUtf8(pelox.readAllStandardError());
    EXPECT_EQ(pelox.exitCode(), 0) << error.toStdString();
    EXPECT_EQ(error.count(QLatin1String("waiting for one")), 1) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("pelox: a player is there; starting")))
        << error.toStdString();
    // The first cycle painted the player screen: its title line carries the track's title.
    const std::string title = "Les Erables - Cafe Noel";
    const auto frames = unit.frames();
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [&](const EmulatedUnit::FrameRecord &f) {
        return f.opcode == 'T'
            && std::string(f.bytes.begin(), f.bytes.end()).find(title) != std::string::npos;
    })) << unit.asciiArt();
}

// The test player starts at volume 1.0: the slider shows 255 without sending anything, and the
// remote's first volume-up in the Winamp mode leaves the player at 1.0 (it once went down to 127).
TEST(PlayerVolume, FullVolumeIsShownAndTheFirstVolumeUpKeepsIt)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    TestPlayerProcess player(
        uniqueName("loud"), { QStringLiteral("--volume"), QStringLiteral("1") }, bus.address());
    ASSERT_TRUE(player.start());
    PeloxBesideAUnit run;
    ASSERT_TRUE(run.start(bus.address())) << run.link.error();
    EmulatedUnit &unit = run.unit;
    QProcess &pelox = run.pelox;
    const auto driverLog = [&] { return run.driverLog(); };
    ASSERT_TRUE(waitUntil([&] { return driverLog().contains(QLatin1String("\nstatus ")); }, 20000))
        << driverLog().toStdString();
    EXPECT_TRUE(
        waitUntil([&] { return driverLog().contains(QLatin1String("\nslider 255\n")); }, 5000))
        << driverLog().toStdString();
    const auto volumeSets
        = [&] { return player.log().filter(QStringLiteral("Set Player.Volume")); };
    EXPECT_TRUE(volumeSets().isEmpty()) << volumeSets().join('\n').toStdString();

    unit.holdKey(0x02018000, 1); // volume up
    EXPECT_TRUE(waitUntil([&] { return !volumeSets().isEmpty(); }, 10000));
    EXPECT_EQ(volumeSets(), QStringList { QStringLiteral("Set Player.Volume 1") });
    EXPECT_DOUBLE_EQ(
        player.property(QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Volume"))
            .toDouble(),
        1.0);
    pelox.terminate();
    EXPECT_TRUE(pelox.waitForFinished(10000));
}

} // namespace
