// The whole system on Linux: pelox (offscreen) drives the emulated display unit over a
// pseudo-terminal and commands pelox-testplayer over MPRIS. The remote's next-track key makes the
// player advance, and the LCD's title line then shows the new track. The same run again with the
// link paced like the real line at 57600 baud, as the unit would answer.
#include "EmulatedUnit.h"
#include "Framebuffer.h"
#include "MprisTestSupport.h"
#include "PtyLink.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {
constexpr std::uint32_t NextTrackKey = 0x02730C00;
const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");

// True when the LCD's title line (font 0 at text row 0, column 0: 40 characters, which run over
// text rows 0 and 1) shows exactly title, blank-filled to 40.
bool titleLineShows(const EmulatedUnit &unit, const std::string &title)
{
    std::string line = title.substr(0, 40);
    line.resize(40, ' ');
    Framebuffer expected;
    expected.drawText(0, 0, 0, reinterpret_cast<const std::uint8_t *>(line.data()), 40);
    const Framebuffer::Dots shown = unit.dots();
    for (int i = 0; i < 2 * Framebuffer::BandHeight * Framebuffer::Width; ++i) {
        if (shown[i] != expected.dots()[i])
            return false;
    }
    return true;
}

class EndToEnd : public ::testing::TestWithParam<std::uint32_t>
{
};

TEST_P(EndToEnd, NextTrackKeyAdvancesThePlayerAndTheLcdShowsTheNewTitle)
{
    TestPlayerProcess player(uniqueName("e2e"));
    ASSERT_TRUE(player.start());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EmulatedUnit unit;
    PtyLink link(unit);
    link.setLine(GetParam(), 0);
    ASSERT_TRUE(link.start(dir.filePath(QStringLiteral("unit")).toStdString())) << link.error();

    QFile ini(dir.filePath(QStringLiteral("PELOX.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Serial]\nPort=" + QByteArray::fromStdString(link.path())
        + "\n[Linux]\nPlayer=" + player.name().toLatin1() + "\n");
    ini.close();

    QProcess pelox;
    pelox.setProgram(QStringLiteral(PELOX_PROGRAM));
    pelox.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    pelox.setProcessEnvironment(env);
    pelox.setProcessChannelMode(QProcess::ForwardedChannels);
    pelox.start();
    ASSERT_TRUE(pelox.waitForStarted(5000));

    // Track 1, "1. Les Érables - Café Noël - Winamp", shown as its display title.
    ASSERT_TRUE(eventually([&] { return titleLineShows(unit, "Les Erables - Cafe Noel"); }, 20000))
        << "pelox never painted the first track's title; " << unit.frameCount() << " frames, LCD:\n"
        << unit.asciiArt();
    EXPECT_EQ(pelox.state(), QProcess::Running);

    unit.holdKey(NextTrackKey, 1);
    EXPECT_TRUE(
        eventually([&] { return player.log().contains(QStringLiteral("Player.Next")); }, 10000))
        << "the key's command never reached the player";
    EXPECT_TRUE(eventually(
        [&] { return player.trackId() == QStringLiteral("/org/pelox/TestPlayer/Track/2"); }, 1000))
        << "the player did not advance to its second track";
    // Track 2, "2. Mária Kőszegi - Hajnal a folyón - Winamp": ő is not Latin-1 and becomes o;
    // á and ó are Latin-1 and not in the display title's replacements, so they stay.
    EXPECT_TRUE(eventually(
        [&] { return titleLineShows(unit, "M\xE1ria Koszegi - Hajnal a foly\xF3n"); }, 10000))
        << unit.asciiArt();

    pelox.terminate();
    pelox.waitForFinished(5000);
    EXPECT_EQ(unit.unacknowledgedCount(), 0u) << "every frame answered in time on this line";
    if (GetParam() != 0) {
        // The frames took the line's time: the title line's 47 bytes at least 46 byte times.
        const double byteMs = 10.0 * 1000.0 / GetParam();
        int titleFrames = 0;
        for (const auto &record : unit.frames()) {
            if (record.bytes.size() < 40)
                continue;
            ++titleFrames;
            const std::chrono::duration<double, std::milli> onLine = record.time - record.started;
            EXPECT_GE(onLine.count(), (record.bytes.size() - 1) * byteMs * 0.99);
        }
        EXPECT_GT(titleFrames, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Line, EndToEnd, ::testing::Values(0u, 57600u),
    [](const ::testing::TestParamInfo<std::uint32_t> &info) {
        return info.param == 0 ? std::string("Instant") : std::to_string(info.param) + "Baud";
    });
} // namespace
