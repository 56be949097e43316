// The MPRIS players against misbehaving players: every row of the test player's hostile values
// gives a snapshot in range and never writes a NaN volume back; a player that
// holds its name and never answers is chosen only when no other player is there. (The flood of
// "changed" signals is in MprisAloneTest.cpp.)
#include "MprisPlayers.h"
#include "MprisTestSupport.h"

#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace {
// A time limit well above the 100 ms default: these players are many, and a
// loaded machine must not turn a slow answer into a failed command.
MprisBridge::Options patient(MprisBridge::Options options)
{
    options.limit = std::chrono::milliseconds(1000);
    return options;
}

// The test player's rows (tools/testplayer/HostileValues.cpp).
const char *const HostileRows[] = { "nan-volume", "infinite-volume", "negative-volume",
    "text-volume", "max-position", "min-position", "huge-rate", "nan-rate", "max-length",
    "double-length", "wide-figures", "nan-figures", "huge-track-number" };

TEST(MprisHostilePlayer, HostileValuesGiveAnswersInRangeAndNoNaNBack)
{
    constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();
    for (const char *row : HostileRows) {
        TestPlayerProcess player(
            uniqueName("hostile"), { QStringLiteral("--hostile"), QString::fromLatin1(row) });
        ASSERT_TRUE(player.start()) << row;
        // The TV viewer's role has the volume and mute keys.
        MprisBridge bridge(patient(optionsWith({ { "Linux/Tv", player.name() } })));
        const std::unique_ptr<PlayerSet> players = makeMprisPlayers(bridge);
        Player &music = players->player(PlayerRole::Music);
        ASSERT_TRUE(mirrored(music)) << row;
        QThread::msleep(20); // a playing position moves on
        const PlayerSnapshot s = music.snapshot();
        EXPECT_EQ(s.status, StatusPlaying) << row;
        const struct
        {
            const char *what;
            std::int32_t value, max;
        } figures[] = { { "position", s.positionMs, Max32 }, { "length", s.lengthS, 2147483 },
            { "sample rate", s.sampleRate, Max32 }, { "bit rate", s.bitRate, Max32 },
            { "channels", s.channels, Max32 }, { "volume", s.volume, 255 } };
        for (const auto &f : figures) {
            EXPECT_GE(f.value, 0) << row << " " << f.what;
            EXPECT_LE(f.value, f.max) << row << " " << f.what;
        }
        EXPECT_GE(s.trackNumber, 1) << row;
        Player &tv = players->player(PlayerRole::Tv);
        tv.find();
        ASSERT_TRUE(tv.isFound()) << row;
        for (PlayerAction key : { PlayerAction::VolumeUp, PlayerAction::Mute, PlayerAction::Mute,
                 PlayerAction::VolumeDown })
            tv.perform(key);
        const QStringList log = player.log();
        int written = 0;
        for (const QString &line : log) {
            if (!line.startsWith(QLatin1String("Set Player.Volume ")))
                continue;
            ++written;
            bool ok = false;
            const double volume = line.section(QLatin1Char(' '), 2).toDouble(&ok);
            EXPECT_TRUE(ok && std::isfinite(volume) && volume >= 0 && volume <= 1)
                << row << ": " << line.toStdString();
        }
        EXPECT_EQ(written, 4) << row << ": every volume key writes a volume";
    }
}

TEST(MprisHostilePlayer, PlayerThatNeverAnswersIsChosenOnlyWhenNoOtherIs)
{
    // Named to sort first, where the first player by name would be chosen.
    TestPlayerProcess hung(uniqueName("a_hung"), { QStringLiteral("--never-answer") });
    ASSERT_TRUE(hung.start());
    TestPlayerProcess paused(uniqueName("b_paused"),
        { QStringLiteral("--status"), QStringLiteral("Paused"), QStringLiteral("--track"),
            QStringLiteral("4") });
    ASSERT_TRUE(paused.start());
    MprisBridge bridge(patient(optionsWith({})));
    const std::unique_ptr<PlayerSet> players = makeMprisPlayers(bridge);
    Player &music = players->player(PlayerRole::Music);
    ASSERT_TRUE(mirrored(music));
    EXPECT_EQ(music.snapshot().trackNumber, 4);
    music.perform(PlayerAction::Next);
    EXPECT_EQ(callsStartingWith(paused.log(), QStringLiteral("Player.Next")), 1);
    EXPECT_EQ(callsStartingWith(hung.log(), QStringLiteral("Player.Next")), 0);

    ASSERT_TRUE(paused.kill());
    EXPECT_TRUE(eventually([&] {
        music.find();
        return music.isFound() && music.snapshot().title.empty();
    })) << "alone, the hung player is followed, showing nothing";
}

} // namespace
