// The Linux music player (MprisPlayers.h) against pelox-testplayer on a private bus: each action
// reaches the player as its MPRIS call; the snapshot's status, position, length, volume, place
// in the list, stream figures and title follow the player from the mirror (signals, or the
// periodic read for a player that sends none), at no D-Bus cost; the player named in PELOX.INI
// is followed; a player that comes or leaves is followed, and one that hangs costs at most the
// time limit.
#include "MprisPlayers.h"
#include "MprisTestSupport.h"

#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString TestPlayerInterface = QStringLiteral("org.pelox.TestPlayer");

// Track 1 of the test player, as Latin-1 bytes.
const std::string Track1 = "Les \xC9rables - Caf\xE9 No\xEBl";

// The music player of a set over its own bridge, following the player named configured.
struct Music
{
    explicit Music(const QString &configured = {}, std::chrono::milliseconds refresh = NoRefresh)
        : bridge(optionsWith({ { "Linux/Player", configured } }, refresh))
    {
    }
    Player &player() { return players->player(PlayerRole::Music); }
    // A fresh search, then the snapshot, as each cycle of the loop does.
    PlayerSnapshot now()
    {
        player().find();
        return player().snapshot();
    }

    MprisBridge bridge;
    std::unique_ptr<PlayerSet> players = makeMprisPlayers(bridge);
};

class MprisMusicPlayer : public ::testing::Test
{
protected:
    TestPlayerProcess &startPlayer(const char *stem, const QStringList &arguments = {})
    {
        m_players.push_back(std::make_unique<TestPlayerProcess>(uniqueName(stem), arguments));
        EXPECT_TRUE(m_players.back()->start());
        return *m_players.back();
    }

    Music music;
    std::vector<std::unique_ptr<TestPlayerProcess>> m_players;
};

TEST_F(MprisMusicPlayer, EachActionReachesThePlayerAsItsCall)
{
    TestPlayerProcess &player = startPlayer("actions");
    ASSERT_TRUE(mirrored(music.player()));
    struct Row
    {
        PlayerAction action;
        const char *logged; // nullptr: nothing reaches the player
    };
    // Play/pause pauses a playing player, resumes a paused one, and starts a stopped one.
    const Row rows[] = {
        { PlayerAction::Previous, "Player.Previous" },
        { PlayerAction::Play, "Player.Play" },
        { PlayerAction::PlayPause, "Player.PlayPause" },
        { PlayerAction::PlayPause, "Player.PlayPause" },
        { PlayerAction::Stop, "Player.Stop" },
        { PlayerAction::PlayPause, "Player.Play" },
        { PlayerAction::Pause, "Player.Pause" },
        { PlayerAction::Next, "Player.Next" },
        { PlayerAction::SeekForward, "Player.Seek 5000000" },
        { PlayerAction::SeekBack, "Player.Seek -5000000" },
        { PlayerAction::ToggleShuffle, nullptr },
        { PlayerAction::FullScreen, nullptr }, // the TV viewer's role only
        { PlayerAction::UpdateInfo, nullptr },
    };
    for (const Row &r : rows) {
        const int before = int(player.log().size());
        music.player().perform(r.action);
        const QStringList added = player.log().mid(before);
        if (r.logged)
            EXPECT_EQ(added, QStringList { QString::fromLatin1(r.logged) }) << int(r.action);
        else
            EXPECT_TRUE(added.isEmpty()) << int(r.action) << ": " << added.join(' ').toStdString();
    }
}

TEST_F(MprisMusicPlayer, StatusPositionLengthAndVolumeFollowThePlayer)
{
    TestPlayerProcess &player = startPlayer("figures");
    ASSERT_TRUE(mirrored(music.player()));
    const PlayerSnapshot first = music.now();
    EXPECT_EQ(first.status, StatusPlaying);
    EXPECT_EQ(first.title, Track1);
    EXPECT_EQ(first.lengthS, 205); // 3:25
    EXPECT_TRUE(eventually([&] { return music.now().positionMs > first.positionMs + 100; }))
        << "the position advances while playing";

    music.player().perform(PlayerAction::SeekForward);
    const std::int32_t ahead = music.now().positionMs;
    EXPECT_GE(ahead, first.positionMs + 5000);
    music.player().perform(PlayerAction::SeekBack);
    const std::int32_t back = music.now().positionMs;
    EXPECT_GE(back, ahead - 5000);
    EXPECT_LT(back, ahead - 4000);
    music.player().perform(PlayerAction::PlayPause);
    EXPECT_EQ(music.now().status, StatusPaused);
    music.player().perform(PlayerAction::Stop);
    EXPECT_EQ(music.now().status, StatusStopped);
    music.player().perform(PlayerAction::Next);
    EXPECT_EQ(music.now().lengthS, 242); // the next track's length
    EXPECT_LT(music.now().positionMs, 2000);

    music.player().setVolume(128);
    EXPECT_NEAR(
        player.property(PlayerInterface, QStringLiteral("Volume")).toDouble(), 128 / 255.0, 1e-6);
    EXPECT_EQ(music.player().volume(), 128);
    // A change made at the player is seen as well, once its signal has arrived.
    ASSERT_TRUE(player.call(Properties, QStringLiteral("Set"),
        { PlayerInterface, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.2)) }));
    EXPECT_TRUE(eventually([&] { return music.player().volume() == 51; }));
}

// What the loop and the window ask in a cycle (the search, the snapshot, the volume) is answered
// from the mirror: not one call reaches the player.
TEST_F(MprisMusicPlayer, SearchesAndSnapshotsCostNoCall)
{
    TestPlayerProcess &player = startPlayer("nocall");
    ASSERT_TRUE(mirrored(music.player()));
    const int before = int(player.log().size());
    for (int cycle = 0; cycle < 25; ++cycle) {
        ASSERT_TRUE(music.now().found);
        music.player().volume();
        music.player().snapshot();
    }
    EXPECT_EQ(player.log().mid(before), QStringList {});
}

// Changes made at the player (not through Pelox) reach the snapshot: by its signals alone for a
// player that sends them (no periodic read in that case), by the full read every 5 s for one
// that sends none.
TEST(MprisMirror, ChangesAtThePlayerReachTheSnapshot)
{
    struct Kind
    {
        const char *name;
        QStringList arguments;
        std::chrono::milliseconds refresh;
    };
    const Kind kinds[] = {
        { "signals", {}, NoRefresh },
        { "nosignals", { QStringLiteral("--no-signals") }, std::chrono::milliseconds(5000) },
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        TestPlayerProcess player(uniqueName(k.name), k.arguments);
        ASSERT_TRUE(player.start());
        Music music(player.name(), k.refresh);
        ASSERT_TRUE(mirrored(music.player()));
        ASSERT_EQ(music.now().title, Track1);

        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(player.call(PlayerInterface, QStringLiteral("Next")));
        ASSERT_TRUE(player.call(PlayerInterface, QStringLiteral("Pause")));
        const QString second = player.trackId();
        ASSERT_TRUE(player.call(PlayerInterface, QStringLiteral("SetPosition"),
            { QVariant::fromValue(QDBusObjectPath(second)), qlonglong(100000000) }));
        ASSERT_TRUE(player.call(Properties, QStringLiteral("Set"),
            { PlayerInterface, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.2)) }));
        const auto shown = [&] {
            const PlayerSnapshot s = music.now();
            return s.trackNumber == 2 && s.title != Track1 && s.status == StatusPaused
                && s.positionMs == 100000 && s.lengthS == 242 && s.volume == 51;
        };
        EXPECT_TRUE(eventually(shown, 10000)) << music.now().title;
        std::printf("[ %-9s ] changes shown after %lld ms\n", k.name, clock.elapsed());
    }
}

// TrackListReplaced moves the place in the list without any read.
TEST(MprisMirror, TrackListSignalsMoveThePlaceInTheList)
{
    TestPlayerProcess player(
        uniqueName("reverse"), { QStringLiteral("--track"), QStringLiteral("3") });
    ASSERT_TRUE(player.start());
    Music music(player.name());
    ASSERT_TRUE(mirrored(music.player()));
    ASSERT_EQ(music.now().trackNumber, 3);
    const int before = int(player.log().size());
    ASSERT_TRUE(player.call(TestPlayerInterface, QStringLiteral("Reverse")));
    EXPECT_TRUE(eventually([&] { return music.now().trackNumber == 4; }));
    ASSERT_TRUE(player.call(TestPlayerInterface, QStringLiteral("Reverse")));
    EXPECT_TRUE(eventually([&] { return music.now().trackNumber == 3; }));
    EXPECT_EQ(player.log().mid(before),
        (QStringList {
            QStringLiteral("TestPlayer.Reverse"), QStringLiteral("TestPlayer.Reverse") }))
        << "no read by the bridge";
}

TEST(MprisMirror, PlaceFromTrackListTrackNumberOrTrackChanges)
{
    struct Kind
    {
        const char *name;
        QStringList arguments;
        std::int32_t atStart; // the player starts at its third track
    };
    const Kind kinds[] = {
        { "tracklist", { QStringLiteral("--track"), QStringLiteral("3") }, 3 },
        { "tracknumber",
            { QStringLiteral("--track"), QStringLiteral("3"), QStringLiteral("--no-tracklist") },
            3 },
        { "counted", { QStringLiteral("--track"), QStringLiteral("3"), QStringLiteral("--plain") },
            1 },
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        TestPlayerProcess player(uniqueName(k.name), k.arguments);
        ASSERT_TRUE(player.start());
        Music music(player.name());
        ASSERT_TRUE(mirrored(music.player()));
        EXPECT_EQ(music.now().trackNumber, k.atStart);
        music.player().perform(PlayerAction::Next);
        EXPECT_EQ(music.now().trackNumber, k.atStart + 1);
        // Going back: the place follows, while a count of track changes only grows.
        music.player().perform(PlayerAction::Previous);
        EXPECT_EQ(music.now().trackNumber, k.atStart == 1 ? 3 : k.atStart);
        music.player().perform(PlayerAction::Previous);
        EXPECT_EQ(music.now().trackNumber, k.atStart == 1 ? 4 : k.atStart - 1);
        ASSERT_TRUE(player.kill());
    }
}

TEST(MprisMirror, StreamFiguresWherePublishedElseZero)
{
    struct Kind
    {
        QStringList arguments;
        std::int32_t sampleRate, bitRate, channels;
    };
    const Kind kinds[] = {
        { { QStringLiteral("--track"), QStringLiteral("4") }, 22, 64, 1 },
        { { QStringLiteral("--track"), QStringLiteral("5") }, 44, 320, 2 },
        { { QStringLiteral("--plain") }, 0, 0, 0 },
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.arguments.join(' ').toStdString());
        TestPlayerProcess player(uniqueName("stream"), k.arguments);
        ASSERT_TRUE(player.start());
        Music music(player.name());
        ASSERT_TRUE(mirrored(music.player()));
        const PlayerSnapshot s = music.now();
        EXPECT_EQ(s.sampleRate, k.sampleRate);
        EXPECT_EQ(s.bitRate, k.bitRate);
        EXPECT_EQ(s.channels, k.channels);
        ASSERT_TRUE(player.kill());
    }
}

TEST_F(MprisMusicPlayer, TitleIsLatin1WithLettersOutsideItTransliterated)
{
    startPlayer("text",
        { QStringLiteral("--track"), QStringLiteral("4"), QStringLiteral("--status"),
            QStringLiteral("Stopped") });
    ASSERT_TRUE(mirrored(music.player()));
    EXPECT_EQ(music.now().title,
        "Zo\xEB Lukasik - Z\xF3lta l\xF3"
        "dz");
    music.player().perform(PlayerAction::Next);
    music.player().perform(PlayerAction::Next);
    EXPECT_EQ(music.now().title, "Les \xC9rables - Coeur de verre - live");
}

TEST_F(MprisMusicPlayer, TheNamedPlayerIsFollowedAndAMissingOneIsSaid)
{
    startPlayer("a_any");
    TestPlayerProcess &b = startPlayer("b_named",
        { QStringLiteral("--status"), QStringLiteral("Paused"), QStringLiteral("--track"),
            QStringLiteral("3") });
    Music named(b.name());
    EXPECT_TRUE(eventually([&] { return named.now().trackNumber == 3; }))
        << "the named one, even while another plays";
    EXPECT_EQ(named.now().name, b.name().toStdString());
    EXPECT_EQ(named.player().absenceReason(), "");

    Music missing(QStringLiteral("nosuchplayer"));
    EXPECT_FALSE(missing.now().found);
    EXPECT_EQ(missing.player().absenceReason(),
        "no MPRIS player org.mpris.MediaPlayer2.nosuchplayer on the session bus (PELOX.INI "
        "[Linux] Player=nosuchplayer)");
}

TEST_F(MprisMusicPlayer, ThePlatformsPlayersNameTheirPlayerInPeloxIni)
{
    startPlayer("first");
    TestPlayerProcess &second = startPlayer("second",
        { QStringLiteral("--track"), QStringLiteral("5"), QStringLiteral("--status"),
            QStringLiteral("Paused") });
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile ini(dir.filePath(QStringLiteral("PELOX.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Linux]\nPlayer=" + second.name().toLatin1() + "\n");
    ini.close();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const std::unique_ptr<PlayerSet> platform = makePlatformPlayers();
    Player &followed = platform->player(PlayerRole::Music);
    PlayerSnapshot s;
    eventually([&] {
        followed.find();
        s = followed.snapshot();
        return s.trackNumber == 5;
    });
    QDir::setCurrent(previous);
    EXPECT_EQ(s.title, "Nordlys Ensemble - \xC5ngstr\xF6m Nights");
    EXPECT_EQ(s.status, StatusPaused);
}

// Arrivals and departures come by NameOwnerChanged: the loop's next search (one period later)
// sees them. The delay is printed; the bound is only generous.
TEST_F(MprisMusicPlayer, PlayerThatComesOrLeavesIsFollowed)
{
    TestPlayerProcess &player = startPlayer("leaves");
    ASSERT_TRUE(mirrored(music.player()));
    const std::string identity = music.now().trackIdentity;
    ASSERT_TRUE(player.kill());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(eventually([&] { return !music.now().found; }, 2000));
    std::printf("[ leaves    ] gone from the mirror %lld ms after the bus\n", clock.elapsed());
    music.player().perform(PlayerAction::Next); // nothing to reach, nothing waited for

    TestPlayerProcess again(uniqueName("comes"));
    ASSERT_TRUE(again.start());
    clock.restart();
    EXPECT_TRUE(eventually([&] { return music.now().status == StatusPlaying; }, 2000));
    std::printf("[ comes     ] in the mirror %lld ms after the bus\n", clock.elapsed());
    const PlayerSnapshot s = music.now();
    EXPECT_EQ(s.title, Track1);
    EXPECT_NE(s.trackIdentity, identity) << "another player's track is another track";
}

TEST_F(MprisMusicPlayer, HungPlayerShowsNothingAndCostsOneTimeLimit)
{
    TestPlayerProcess &player = startPlayer("hangs");
    ASSERT_TRUE(mirrored(music.player()));
    ASSERT_TRUE(player.call(TestPlayerInterface, QStringLiteral("Hang"), { 3u }));

    // Generous bounds around the 100 ms limit; a call waiting on the player would take 3 s.
    // Snapshots cost no call, so the hang shows at the first action.
    QElapsedTimer clock;
    clock.start();
    music.player().perform(PlayerAction::Next);
    EXPECT_LT(clock.elapsed(), 1000);
    clock.restart();
    const PlayerSnapshot s = music.now();
    EXPECT_TRUE(s.found) << "the bus still lists it";
    EXPECT_EQ(s.status, StatusStopped) << "a player that let a call time out is left alone";
    EXPECT_EQ(s.title, "");
    music.player().perform(PlayerAction::Next);
    EXPECT_LT(clock.elapsed(), 1000) << "later actions do not wait again";

    EXPECT_TRUE(eventually([&] { return music.now().status == StatusPlaying; }, 10000))
        << "shows again once the player answers";
}

// One set per thread over one bridge, as the loop's and the window's are.
TEST_F(MprisMusicPlayer, SetsOnTwoThreadsShareOneBridge)
{
    startPlayer("threads");
    ASSERT_TRUE(mirrored(music.player()));
    std::atomic<int> failures { 0 };
    const auto work = [&] {
        const std::unique_ptr<PlayerSet> own = makeMprisPlayers(music.bridge);
        Player &p = own->player(PlayerRole::Music);
        for (int i = 0; i < 40; ++i) {
            p.find();
            const PlayerSnapshot s = p.snapshot();
            if (!s.found || s.status != StatusPlaying || s.title != Track1 || s.lengthS != 205)
                ++failures;
        }
    };
    std::thread one(work);
    std::thread two(work);
    one.join();
    two.join();
    EXPECT_EQ(failures.load(), 0);
}
} // namespace

namespace {
// The Media Player's and the TV viewer's roles against two test players: every action reaches
// the player its role names and no other; without a setting, or with one naming an absent
// player, the role finds nothing.
TEST(MprisRoles, EachActionReachesItsRolesPlayerAndNoOther)
{
    TestPlayerProcess music(uniqueName("music"));
    TestPlayerProcess tv(uniqueName("tv"));
    ASSERT_TRUE(music.start());
    ASSERT_TRUE(tv.start());
    MprisBridge bridge(
        optionsWith({ { "Linux/MediaPlayer", music.name() }, { "Linux/Tv", tv.name() } }));
    const std::unique_ptr<PlayerSet> players = makeMprisPlayers(bridge);
    Player &mediaPlayer = players->player(PlayerRole::MediaPlayer);
    Player &viewer = players->player(PlayerRole::Tv);
    // Both mirrored, read in full (a volume to step from).
    ASSERT_TRUE(mirrored(mediaPlayer));
    ASSERT_TRUE(mirrored(viewer));

    struct Row
    {
        Player *role;
        PlayerAction action;
        TestPlayerProcess *target;
        const char *logged; // nullptr: nothing reaches either player
        double volume; // for a "Set Player.Volume" line: the value written
    };
    const double down = 239 / 255.0;
    const Row rows[] = {
        { &mediaPlayer, PlayerAction::Play, &music, "Player.Play", 0 },
        { &mediaPlayer, PlayerAction::Pause, &music, "Player.Pause", 0 },
        { &mediaPlayer, PlayerAction::Stop, &music, "Player.Stop", 0 },
        { &mediaPlayer, PlayerAction::Previous, &music, "Player.Previous", 0 },
        { &mediaPlayer, PlayerAction::Next, &music, "Player.Next", 0 },
        { &mediaPlayer, PlayerAction::VolumeDown, &music, "Set Player.Volume", down },
        { &mediaPlayer, PlayerAction::VolumeUp, &music, "Set Player.Volume", 1 },
        { &mediaPlayer, PlayerAction::VolumeUp, &music, "Set Player.Volume", 1 },
        { &mediaPlayer, PlayerAction::Mute, &music, "Set Player.Volume", 0 },
        { &mediaPlayer, PlayerAction::Mute, &music, "Set Player.Volume", 1 },
        { &mediaPlayer, PlayerAction::UpdateInfo, &music, nullptr, 0 },
        { &mediaPlayer, PlayerAction::FullScreen, &music, nullptr, 0 },
        { &viewer, PlayerAction::ChannelUp, &tv, "Player.Next", 0 },
        { &viewer, PlayerAction::ChannelDown, &tv, "Player.Previous", 0 },
        { &viewer, PlayerAction::VolumeDown, &tv, "Set Player.Volume", down },
        { &viewer, PlayerAction::Mute, &tv, "Set Player.Volume", 0 },
        { &viewer, PlayerAction::Mute, &tv, "Set Player.Volume", down },
        { &viewer, PlayerAction::FullScreen, &tv, "Set MediaPlayer2.Fullscreen true", 0 },
        { &viewer, PlayerAction::FullScreen, &tv, "Set MediaPlayer2.Fullscreen false", 0 },
    };
    int index = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(index++);
        TestPlayerProcess *other = r.target == &music ? &tv : &music;
        const int targetBefore = int(r.target->log().size());
        const int otherBefore = int(other->log().size());
        r.role->perform(r.action);
        const QStringList added = r.target->log().mid(targetBefore);
        if (!r.logged) {
            EXPECT_EQ(added, QStringList {});
        } else if (QLatin1String(r.logged) == QLatin1String("Set Player.Volume")) {
            ASSERT_EQ(added.size(), 1) << added.join(' ').toStdString();
            EXPECT_TRUE(added[0].startsWith(QLatin1String("Set Player.Volume ")));
            EXPECT_NEAR(added[0].section(QLatin1Char(' '), 2).toDouble(), r.volume, 1e-4);
        } else {
            EXPECT_EQ(added, QStringList { QString::fromLatin1(r.logged) });
        }
        EXPECT_EQ(other->log().mid(otherBefore), QStringList {});
    }
}

TEST(MprisRoles, TheOtherRolesExistOnlyForAPlayerTheSettingsName)
{
    TestPlayerProcess music(uniqueName("present"));
    ASSERT_TRUE(music.start());
    struct Case
    {
        const char *what;
        Settings settings;
        bool mediaPlayer, tv;
    };
    const Case cases[] = {
        { "no setting: nobody's player is driven", {}, false, false },
        { "a named player that is absent", { { "Linux/MediaPlayer", QStringLiteral("nosuch") } },
            false, false },
        { "the Media Player named", { { "Linux/MediaPlayer", music.name() } }, true, false },
        { "the same player for both",
            { { "Linux/MediaPlayer", music.name() }, { "Linux/Tv", music.name() } }, true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MprisBridge bridge(optionsWith(c.settings));
        const std::unique_ptr<PlayerSet> players = makeMprisPlayers(bridge);
        // The music player, without a setting, takes the player: the mirror has it then.
        ASSERT_TRUE(mirrored(players->player(PlayerRole::Music)));
        Player &mediaPlayer = players->player(PlayerRole::MediaPlayer);
        Player &viewer = players->player(PlayerRole::Tv);
        mediaPlayer.find();
        viewer.find();
        EXPECT_EQ(mediaPlayer.isFound(), c.mediaPlayer);
        EXPECT_EQ(viewer.isFound(), c.tv);
        const int before = int(music.log().size());
        mediaPlayer.perform(PlayerAction::Next);
        viewer.perform(PlayerAction::ChannelUp);
        EXPECT_EQ(callsStartingWith(music.log().mid(before), QStringLiteral("Player.Next")),
            int(c.mediaPlayer) + int(c.tv));
    }
}
} // namespace
