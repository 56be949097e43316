// The Linux players against pelox-testplayer on a private bus: a volume set outside Pelox is
// where the next step starts; with three players the one made active last is followed and named;
// a new track, another player and the same player started again each give a new track identity.
#include "MprisPlayers.h"
#include "MprisTestSupport.h"

#include <QDBusVariant>
#include <gtest/gtest.h>

#include <memory>

namespace {
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

class MprisPlayersTest : public ::testing::Test
{
protected:
    TestPlayerProcess &startPlayer(const char *stem, const QStringList &arguments = {})
    {
        m_players.push_back(std::make_unique<TestPlayerProcess>(uniqueName(stem), arguments));
        EXPECT_TRUE(m_players.back()->start());
        return *m_players.back();
    }
    // The music player's snapshot once it satisfies done, after a fresh search each time.
    bool musicUntil(const std::function<bool(const PlayerSnapshot &)> &done)
    {
        return eventually([&] {
            music().find();
            return done(music().snapshot());
        });
    }
    Player &music() { return players->player(PlayerRole::Music); }

    MprisBridge bridge { optionsWith({}) };
    std::unique_ptr<PlayerSet> players = makeMprisPlayers(bridge);
    std::vector<std::unique_ptr<TestPlayerProcess>> m_players;
};

TEST_F(MprisPlayersTest, AVolumeSetOutsideIsWhereTheNextStepStarts)
{
    TestPlayerProcess &player = startPlayer("volume");
    ASSERT_TRUE(musicUntil([](const PlayerSnapshot &s) { return s.found && !s.title.empty(); }));
    // As with `playerctl volume 0.5`: straight to the player.
    ASSERT_TRUE(player.call(Properties, QStringLiteral("Set"),
        { PlayerInterface, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.5)) }));
    ASSERT_TRUE(musicUntil([](const PlayerSnapshot &s) { return s.volume == 128; }))
        << "the snapshot shows the player's volume";
    music().perform(PlayerAction::VolumeDown);
    EXPECT_NEAR(
        player.property(PlayerInterface, QStringLiteral("Volume")).toDouble(), 112 / 255.0, 1e-6);
    EXPECT_EQ(music().snapshot().volume, 112);
    // Mute keeps the volume, the next mute gives it back.
    music().perform(PlayerAction::Mute);
    EXPECT_DOUBLE_EQ(player.property(PlayerInterface, QStringLiteral("Volume")).toDouble(), 0.0);
    EXPECT_TRUE(music().snapshot().muted);
    music().perform(PlayerAction::Mute);
    EXPECT_NEAR(
        player.property(PlayerInterface, QStringLiteral("Volume")).toDouble(), 112 / 255.0, 1e-6);
    // Muted by Pelox, then raised at the player: the mute is over and the steps go from there.
    music().perform(PlayerAction::Mute);
    ASSERT_TRUE(player.call(Properties, QStringLiteral("Set"),
        { PlayerInterface, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.8)) }));
    ASSERT_TRUE(musicUntil([](const PlayerSnapshot &s) { return !s.muted && s.volume == 204; }));
    music().perform(PlayerAction::VolumeUp);
    EXPECT_NEAR(
        player.property(PlayerInterface, QStringLiteral("Volume")).toDouble(), 220 / 255.0, 1e-6);
}

TEST_F(MprisPlayersTest, TheMostRecentlyActiveOfThreePlayersIsFollowedAndNamed)
{
    TestPlayerProcess &a
        = startPlayer("recent_a", { QStringLiteral("--status"), QStringLiteral("Paused") });
    TestPlayerProcess &b
        = startPlayer("recent_b", { QStringLiteral("--status"), QStringLiteral("Paused") });
    TestPlayerProcess &c
        = startPlayer("recent_c", { QStringLiteral("--status"), QStringLiteral("Paused") });
    const auto named = [](const TestPlayerProcess &p) {
        return [name = p.name().toStdString()](const PlayerSnapshot &s) { return s.name == name; };
    };
    ASSERT_TRUE(musicUntil(named(a))) << "before any activity, the first by bus name";
    // The user plays c from its own window, then b: b is followed.
    ASSERT_TRUE(c.call(PlayerInterface, QStringLiteral("Play")));
    ASSERT_TRUE(musicUntil(named(c)));
    ASSERT_TRUE(b.call(PlayerInterface, QStringLiteral("Play")));
    ASSERT_TRUE(musicUntil(named(b)));
    // c pauses and plays again: it started playing last.
    ASSERT_TRUE(c.call(PlayerInterface, QStringLiteral("Pause")));
    ASSERT_TRUE(c.call(PlayerInterface, QStringLiteral("Play")));
    ASSERT_TRUE(musicUntil(named(c)));
    // A command sent by Pelox to the followed one keeps it followed; the remote's next goes to c.
    const int before = callsStartingWith(c.log(), QStringLiteral("Player.Next"));
    music().perform(PlayerAction::Next);
    EXPECT_EQ(callsStartingWith(c.log(), QStringLiteral("Player.Next")), before + 1);
    EXPECT_EQ(callsStartingWith(b.log(), QStringLiteral("Player.Next")), 0);
}

TEST_F(MprisPlayersTest, EveryTrackPlayerAndRestartHasItsOwnIdentity)
{
    TestPlayerProcess &player = startPlayer("identity");
    ASSERT_TRUE(musicUntil([](const PlayerSnapshot &s) { return !s.trackIdentity.empty(); }));
    const PlayerSnapshot first = music().snapshot();
    music().perform(PlayerAction::Next);
    ASSERT_TRUE(musicUntil([&](const PlayerSnapshot &s) { return s.title != first.title; }));
    const std::string second = music().snapshot().trackIdentity;
    EXPECT_NE(second, first.trackIdentity);
    music().perform(PlayerAction::Previous);
    ASSERT_TRUE(musicUntil([&](const PlayerSnapshot &s) { return s.title == first.title; }));
    EXPECT_EQ(music().snapshot().trackIdentity, first.trackIdentity) << "the same track again";

    // The same player started again, on the same first track: a new identity all the same.
    ASSERT_TRUE(player.kill());
    ASSERT_TRUE(player.start());
    ASSERT_TRUE(musicUntil([&](const PlayerSnapshot &s) {
        return s.title == first.title && !s.trackIdentity.empty();
    }));
    EXPECT_NE(music().snapshot().trackIdentity, first.trackIdentity);
}

} // namespace
