// The MPRIS window system against pelox-testplayer on a private bus: the player is found as
// Winamp's window and nothing else; its status, position, length, volume, playlist position and
// window text come through Winamp's messages, from the mirror (signals, or the periodic read for
// a player that sends none), at no D-Bus cost; each Winamp command reaches the player; a player
// that comes or leaves is followed, and one that hangs costs at most the time limit.
#include "MprisWindowSystem.h"
#include "MprisTestSupport.h"
#include "WindowSystem.h"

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
// Plays the part of a program that knows only Winamp's window: it searches for the window, sends
// it queries and commands, and compares the answers with what the test player was told to do or
// has logged. Tests on the fixture share a window system that exists before any player starts, so
// they also cover a player's arrival; others build their own with a named player. After a command
// sent through the window the results are checked at once, while changes made at the player itself
// are polled for, since they arrive by signal or periodic read.
const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString TestPlayerInterface = QStringLiteral("org.pelox.TestPlayer");

// Track 1 of the test player, as Latin-1 bytes.
const std::string Track1 = "1. Les \xC9rables - Caf\xE9 No\xEBl - Winamp";

// For WM_USER, lParam chooses the question and wParam refines it: with lParam 105, wParam 0 asks
// for the position in milliseconds and 1 for the length in seconds.
std::intptr_t query(WindowSystem &ws, WindowHandle w, std::uintptr_t wParam, std::intptr_t lParam)
{
    return ws.sendMessage(w, WM_USER_MESSAGE, wParam, lParam);
}

void command(WindowSystem &ws, WindowHandle w, std::uintptr_t number)
{
    ws.sendMessage(w, WM_COMMAND_MESSAGE, number, 0);
}

// Winamp's face set to present the player named configured.
MprisWindowSystem::Options optionsFor(
    const QString &configured = {}, std::chrono::milliseconds refresh = NoRefresh)
{
    // An empty name is the same as no setting, since a key that is not listed also reads as empty;
    // the window system then chooses a player itself.
    return optionsWith({ { "Linux/Player", configured } }, refresh);
}

class MprisWindowSystemTest : public ::testing::Test
{
protected:
    // Starts a test player with the given extra arguments; owned by the fixture.
    TestPlayerProcess &startPlayer(const char *stem, const QStringList &arguments = {})
    {
        // Held by pointer so that the reference returned here stays valid when a later call makes
        // the vector grow.
        m_players.push_back(std::make_unique<TestPlayerProcess>(uniqueName(stem), arguments));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(m_players.back()->start());
        return *m_players.back();
    }

    // One search with no waiting, so it may give 0 while a player is still being read. Use
    // winamp() where the player has to be there.
    WindowHandle findWinamp() { return ws.findWindow("Winamp v2.x", nullptr); }
    // The window of the one player the test has started, once the mirror has it.
    WindowHandle winamp() { return mirroredWinamp(ws); }

    // Declared before the players, so it is built before any of them starts and destroyed after
    // they have been killed.
    MprisWindowSystem ws { optionsFor() };
    std::vector<std::unique_ptr<TestPlayerProcess>> m_players;
};

TEST_F(MprisWindowSystemTest, NoPlayerNoWinamp)
{
    EXPECT_EQ(findWinamp(), 0u);
    EXPECT_EQ(ws.findWindow(nullptr, "Winamp"), 0u);
    // No search has handed out handle 1; an unknown handle must be answered with 0 and an empty
    // text.
    EXPECT_EQ(query(ws, 1, 0, 104), 0);
    EXPECT_EQ(ws.windowText(1), "");
}

TEST_F(MprisWindowSystemTest, FoundAsWinampsMainWindowOnly)
{
    startPlayer("find");
    const WindowHandle w = winamp();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(ws.findWindow(nullptr, "Winamp"), w);
    EXPECT_EQ(ws.findWindow("Winamp v2.x", "Winamp"), w);
    EXPECT_EQ(ws.findWindow(nullptr, Track1.c_str()), w); // its window text is its title too
    const char *const others[] = { "Winamp v1.x", "WMPlayerApp", "K!TV XP", "Media Player 2" };
    for (const char *className : others) {
        EXPECT_EQ(ws.findWindow(className, nullptr), 0u) << className;
        // Class and title must both fit: the right title does not make up for a wrong class.
        EXPECT_EQ(ws.findWindow(className, "Winamp"), 0u) << className;
    }
    EXPECT_EQ(ws.findWindow(nullptr, "K!TV XP"), 0u);
    EXPECT_EQ(findWinamp(), w) << "the same player keeps its handle";
}

TEST_F(MprisWindowSystemTest, StatusAndWindowTextFollowThePlayer)
{
    startPlayer("status");
    const WindowHandle w = winamp();
    ASSERT_NE(w, 0u);
    struct Step
    {
        unsigned command; // 0: none
        std::intptr_t status;
        const char *marker;
    };
    // 40046 is Winamp's pause button: it pauses, and on a paused player it resumes.
    const Step steps[] = {
        { 0, 1, "" },
        { 40046, 3, " [Paused]" },
        { 40046, 1, "" },
        { 40047, 0, " [Stopped]" },
        { 40045, 1, "" },
        { 40046, 3, " [Paused]" },
        { 40045, 1, "" },
    };
    // There is no wait between command and query: sendMessage() must not return before the mirror
    // shows the command's effect.
    for (const Step &s : steps) {
        if (s.command)
            command(ws, w, s.command);
        EXPECT_EQ(query(ws, w, 0, 104), s.status) << "after " << s.command;
        EXPECT_EQ(ws.windowText(w), Track1 + s.marker) << "after " << s.command;
    }
}

TEST_F(MprisWindowSystemTest, PositionLengthAndVolumeFollowThePlayer)
{
    TestPlayerProcess &player = startPlayer("figures");
    const WindowHandle w = winamp();
    ASSERT_NE(w, 0u);

    const std::intptr_t first = query(ws, w, 0, 105);
    EXPECT_GE(first, 0);
    EXPECT_TRUE(eventually([&] { return query(ws, w, 0, 105) > first + 100; }))
        << "the position advances while playing";
    EXPECT_EQ(query(ws, w, 1, 105), 205); // 3:25

    command(ws, w, 40060);
    const std::intptr_t ahead = query(ws, w, 0, 105);
    // Playback goes on between the two queries, so the jump is at least 5000 ms and has no exact
    // value.
    EXPECT_GE(ahead, first + 5000);
    command(ws, w, 40061);
    const std::intptr_t back = query(ws, w, 0, 105);
    EXPECT_GE(back, ahead - 5000);
    // With ahead at 6200, the jump back leads to 1200 plus the time that has passed since. The
    // limit of 2200 allows one second for that.
    EXPECT_LT(back, ahead - 4000);

    command(ws, w, 40048);
    EXPECT_EQ(query(ws, w, 1, 105), 242); // the next track's length
    EXPECT_LT(query(ws, w, 0, 105), 2000);

    query(ws, w, 128, 122);
    // Volume is 0 to 255 on Winamp's side and 0 to 1 on the player's, so 128 is written as about
    // 0.502. It is read from the player directly, to show that the write really arrived.
    EXPECT_NEAR(player.property(Player, QStringLiteral("Volume")).toDouble(), 128 / 255.0, 1e-6);
    // With wParam -666 the message asks for the volume instead of setting it; 0.502 times 255
    // gives 128 again.
    EXPECT_EQ(query(ws, w, std::uintptr_t(-666), 122), 128);
    query(ws, w, 300, 122); // beyond 255 is full volume
    EXPECT_DOUBLE_EQ(player.property(Player, QStringLiteral("Volume")).toDouble(), 1.0);
    // A change made at the player is seen as well, once its signal has arrived.
    ASSERT_TRUE(
        player.call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
            { Player, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.2)) }));
    // 0.2 times 255 is 51. This change did not go through the window, so the mirror learns of it a
    // moment later and the test has to poll.
    EXPECT_TRUE(eventually([&] { return query(ws, w, std::uintptr_t(-666), 122) == 51; }));
}

TEST_F(MprisWindowSystemTest, EachWinampCommandReachesThePlayer)
{
    TestPlayerProcess &player = startPlayer("commands");
    const WindowHandle w = winamp();
    ASSERT_NE(w, 0u);
    struct Row
    {
        unsigned command;
        const char *logged; // nullptr: nothing reaches the player
    };
    // Seek takes microseconds, so 5 s is logged as 5000000. In the last row the low 16 bits,
    // 0x9C70, are 40048, the next-track command; the high word of 1 must be ignored.
    const Row rows[] = {
        { 40044, "Player.Previous" }, { 40045, "Player.Play" }, { 40046, "Player.PlayPause" },
        { 40047, "Player.Stop" }, { 40048, "Player.Next" }, { 40060, "Player.Seek 5000000" },
        { 40061, "Player.Seek -5000000" }, { 40023, nullptr }, { 40165, nullptr },
        { 0x19C70, "Player.Next" }, // an accelerator's WM_COMMAND
    };
    for (const Row &r : rows) {
        const int before = player.log().size();
        command(ws, w, r.command);
        const QStringList added = player.log().mid(before);
        if (r.logged)
            EXPECT_EQ(added, QStringList { QString::fromLatin1(r.logged) }) << r.command;
        else
            EXPECT_TRUE(added.isEmpty()) << r.command << ": " << added.join(' ').toStdString();
    }
}

// What the loop asks in a cycle (the search, the text twice, every figure) is answered from the
// mirror: not one call reaches the player.
TEST_F(MprisWindowSystemTest, SearchesTextsAndQueriesCostNoCall)
{
    TestPlayerProcess &player = startPlayer("nocall");
    ASSERT_NE(winamp(), 0u);
    // Taken once the window has a text, so the calls of the first full read are not counted.
    const int before = player.log().size();
    for (int cycle = 0; cycle < 25; ++cycle) {
        const WindowHandle w = findWinamp();
        ASSERT_NE(w, 0u);
        EXPECT_EQ(ws.findWindow(nullptr, "Winamp"), w);
        ws.windowText(w);
        for (const std::uintptr_t figure : { 0u, 1u, 2u })
            query(ws, w, figure, 126);
        query(ws, w, 0, 105);
        query(ws, w, 1, 105);
        query(ws, w, 0, 125);
        query(ws, w, 0, 104);
        query(ws, w, std::uintptr_t(-666), 122);
        ws.windowText(w);
    }
    EXPECT_EQ(player.log().mid(before), QStringList {});
}

// Changes made at the player (not through the bridge) reach the window text and the figures:
// by its signals alone for a player that sends them (no periodic read in that case), by the
// full read every 5 s for one that sends none.
TEST(MprisMirror, ChangesAtThePlayerReachTheWindow)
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
        MprisWindowSystem ws(optionsFor(player.name(), k.refresh));
        const WindowHandle w = mirroredWinamp(ws);
        ASSERT_EQ(ws.windowText(w), Track1);

        QElapsedTimer clock;
        clock.start();
        // The order matters. The player is paused before the position is set, so that the position
        // stays exactly where it is put. The track id is read after Next, because MPRIS players
        // ignore a SetPosition that names a track other than the current one.
        ASSERT_TRUE(player.call(Player, QStringLiteral("Next")));
        ASSERT_TRUE(player.call(Player, QStringLiteral("Pause")));
        const QString second = player.trackId();
        ASSERT_TRUE(player.call(Player, QStringLiteral("SetPosition"),
            { QVariant::fromValue(QDBusObjectPath(second)), qlonglong(100000000) }));
        ASSERT_TRUE(
            player.call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                { Player, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(0.2)) }));
        // All the changes must show together. The suffix " - Winamp [Paused]" has 18 characters,
        // and the size check keeps the subtraction from wrapping round on a shorter text. The
        // position of 100000000 microseconds reads as 100000 ms, the playlist index 1 belongs to
        // the text's "2. ", and volume 0.2 reads as 51.
        const auto shown = [&] {
            const std::string text = ws.windowText(w);
            return text.rfind("2. ", 0) == 0 && text.size() > 18
                && text.compare(text.size() - 18, 18, " - Winamp [Paused]") == 0
                && query(ws, w, 0, 104) == 3 && query(ws, w, 0, 105) == 100000
                && query(ws, w, 1, 105) == 242 && query(ws, w, 0, 125) == 1
                && query(ws, w, std::uintptr_t(-666), 122) == 51;
        };
        // 10 s leaves room for the player without signals, whose changes may wait almost a full 5
        // s period for the next read.
        EXPECT_TRUE(eventually(shown, 10000)) << ws.windowText(w);
        std::printf("[ %-9s ] changes shown after %lld ms\n", k.name, clock.elapsed());
    }
}

// TrackListReplaced moves the playlist index without any read.
TEST(MprisMirror, TrackListSignalsMoveThePlaylistIndex)
{
    TestPlayerProcess player(
        uniqueName("reverse"), { QStringLiteral("--track"), QStringLiteral("3") });
    ASSERT_TRUE(player.start());
    MprisWindowSystem ws(optionsFor(player.name()));
    const WindowHandle w = mirroredWinamp(ws);
    ASSERT_EQ(query(ws, w, 0, 125), 2);
    const int before = player.log().size();
    ASSERT_TRUE(player.call(TestPlayerInterface, QStringLiteral("Reverse")));
    // The index counts from 0 and the list has six tracks, so reversing it moves index 2 to 5 - 2
    // = 3 while the same track stays current. The number in the window text is one higher, "4. ".
    EXPECT_TRUE(eventually([&] { return query(ws, w, 0, 125) == 3; }));
    EXPECT_EQ(ws.windowText(w).substr(0, 3), "4. ");
    ASSERT_TRUE(player.call(TestPlayerInterface, QStringLiteral("Reverse")));
    EXPECT_TRUE(eventually([&] { return query(ws, w, 0, 125) == 2; }));
    // The two Reverse calls are the test's own. Any read made by the window system to learn the
    // new order would appear as a further line.
    EXPECT_EQ(player.log().mid(before),
        (QStringList {
            QStringLiteral("TestPlayer.Reverse"), QStringLiteral("TestPlayer.Reverse") }))
        << "no read by the bridge";
}

TEST_F(MprisWindowSystemTest, PlaylistPositionFromTrackListTrackNumberOrTrackChanges)
{
    struct Kind
    {
        const char *name;
        QStringList arguments;
        std::intptr_t atStart; // the player starts at its third track
    };
    // Three sources for the index, from best to poorest: the track list, the track number in the
    // metadata, and, when the player offers neither, a count of track changes that starts at 0
    // wherever the player really is.
    const Kind kinds[] = {
        { "tracklist", { QStringLiteral("--track"), QStringLiteral("3") }, 2 },
        { "tracknumber",
            { QStringLiteral("--track"), QStringLiteral("3"), QStringLiteral("--no-tracklist") },
            2 },
        { "counted", { QStringLiteral("--track"), QStringLiteral("3"), QStringLiteral("--plain") },
            0 },
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.name);
        TestPlayerProcess player(uniqueName(k.name), k.arguments);
        ASSERT_TRUE(player.start());
        // Hides the fixture's ws. This one is tied by name to the player of this round.
        MprisWindowSystem ws(optionsFor(player.name()));
        const WindowHandle w = mirroredWinamp(ws);
        ASSERT_NE(w, 0u);
        EXPECT_EQ(query(ws, w, 0, 125), k.atStart);
        command(ws, w, 40048);
        EXPECT_EQ(query(ws, w, 0, 125), k.atStart + 1);
        EXPECT_EQ(ws.windowText(w).substr(0, 3), std::to_string(k.atStart + 2) + ". ");
        // Going back: the index follows, while a count of track changes only grows.
        command(ws, w, 40044);
        // An atStart of 0 marks the counting player. Over next, previous, previous it goes 0, 1,
        // 2, 3, where the players with a real index go 2, 3, 2, 1.
        EXPECT_EQ(query(ws, w, 0, 125), k.atStart == 0 ? 2 : k.atStart);
        command(ws, w, 40044);
        EXPECT_EQ(query(ws, w, 0, 125), k.atStart == 0 ? 3 : k.atStart - 1);
        // kill() waits for the bus name to disappear, which the destructor does not, so the next
        // round starts without this player.
        ASSERT_TRUE(player.kill());
    }
}

TEST_F(MprisWindowSystemTest, StreamFiguresWherePublishedElseZero)
{
    struct Kind
    {
        QStringList arguments;
        std::intptr_t sampleRate, bitRate, channels;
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
        MprisWindowSystem ws(optionsFor(player.name()));
        const WindowHandle w = mirroredWinamp(ws);
        EXPECT_EQ(query(ws, w, 0, 126), k.sampleRate);
        EXPECT_EQ(query(ws, w, 1, 126), k.bitRate);
        EXPECT_EQ(query(ws, w, 2, 126), k.channels);
        // wParam 3 lies past the three known figures and must give 0 even for a player that
        // publishes them all.
        EXPECT_EQ(query(ws, w, 3, 126), 0);
        ASSERT_TRUE(player.kill());
    }
}

TEST_F(MprisWindowSystemTest, WindowTextIsLatin1WithLettersOutsideItTransliterated)
{
    startPlayer("text",
        { QStringLiteral("--track"), QStringLiteral("4"), QStringLiteral("--status"),
            QStringLiteral("Stopped") });
    const WindowHandle w = winamp();
    // Letters that Latin-1 has stay single bytes, such as \xEB and \xF3. The literal is split
    // after \xF3 because a hex escape takes every hex digit that follows and would swallow the
    // "d".
    EXPECT_EQ(ws.windowText(w),
        "4. Zo\xEB Lukasik - Z\xF3lta l\xF3"
        "dz - Winamp [Stopped]");
    command(ws, w, 40048);
    command(ws, w, 40048);
    EXPECT_EQ(ws.windowText(w), "6. Les \xC9rables - Coeur de verre - live - Winamp [Stopped]");
}

TEST_F(MprisWindowSystemTest, ChoosesTheNamedPlayerElseThePlayingOneElseTheFirstByName)
{
    // Bus names sort "a_..." before "b_...".
    TestPlayerProcess &a
        = startPlayer("a", { QStringLiteral("--status"), QStringLiteral("Paused") });
    // The second player stands at track 3, so the first two characters of the window text, "1." or
    // "3.", tell which player is shown.
    TestPlayerProcess &b = startPlayer("b",
        { QStringLiteral("--status"), QStringLiteral("Paused"), QStringLiteral("--track"),
            QStringLiteral("3") });
    const auto chosenTrack = [](WindowSystem &ws) {
        const WindowHandle w = ws.findWindow("Winamp v2.x", nullptr);
        // A window whose text is still empty gives an empty string, not "none", so a player that
        // is only half read cannot pass for an absent one.
        return w ? ws.windowText(w).substr(0, 2) : std::string("none");
    };
    const auto chosen = [&](WindowSystem &ws, const char *track) {
        return eventually([&] { return chosenTrack(ws) == track; });
    };
    EXPECT_TRUE(chosen(ws, "1.")) << "neither plays: the first by name";
    ASSERT_TRUE(b.call(Player, QStringLiteral("Play")));
    EXPECT_TRUE(chosen(ws, "3.")) << "the playing one, found again at the next search";
    // The second player is paused before the first one plays, so there is never a moment with two
    // playing players, for which this test expects no particular choice.
    ASSERT_TRUE(b.call(Player, QStringLiteral("Pause")));
    ASSERT_TRUE(a.call(Player, QStringLiteral("Play")));
    EXPECT_TRUE(chosen(ws, "1."));

    MprisWindowSystem named(optionsFor(b.name()));
    EXPECT_TRUE(chosen(named, "3.")) << "the named one, even while another plays";
    MprisWindowSystem missing(optionsFor(QStringLiteral("nosuchplayer")));
    EXPECT_EQ(chosenTrack(missing), "none");
}

TEST_F(MprisWindowSystemTest, PlatformInstanceNamesItsPlayerInPeloxIni)
{
    // This player is playing and the second is paused. Without the setting the playing one would
    // be chosen, so a text starting with "5. " proves that the name was read from the file.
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
    // PELOX.INI is looked for in the current directory. The directory is restored only after the
    // polling, so the file can be found throughout, and before the final check, so a failure there
    // does not leave later tests in a deleted directory.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    WindowSystem &platform = platformWindowSystem();
    std::string text;
    eventually([&] {
        text = platform.windowText(platform.findWindow("Winamp v2.x", nullptr));
        return text.rfind("5. ", 0) == 0;
    });
    QDir::setCurrent(previous);
    EXPECT_EQ(text, "5. Nordlys Ensemble - \xC5ngstr\xF6m Nights - Winamp [Paused]");
}

// Arrivals and departures come by NameOwnerChanged: the loop's next search (one period later)
// sees them. The delay is printed; the bound is only generous.
TEST_F(MprisWindowSystemTest, PlayerThatComesOrLeavesIsFollowed)
{
    TestPlayerProcess &player = startPlayer("leaves");
    const WindowHandle w = winamp();
    ASSERT_NE(w, 0u);
    // Returns only when the name has left the bus, so the time measured from here is the mirror's
    // delay alone.
    ASSERT_TRUE(player.kill());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(eventually([&] { return findWinamp() == 0; }, 2000));
    std::printf("[ leaves    ] gone from the mirror %lld ms after the bus\n", clock.elapsed());
    EXPECT_EQ(query(ws, w, 0, 104), 0);
    EXPECT_EQ(ws.windowText(w), "");

    const QString name = uniqueName("comes");
    TestPlayerProcess again(name);
    ASSERT_TRUE(again.start());
    clock.restart();
    // Until the player is mirrored the search gives 0, and a query to handle 0 is answered with 0,
    // so the poll simply goes on.
    EXPECT_TRUE(eventually([&] { return query(ws, findWinamp(), 0, 104) == 1; }, 2000));
    std::printf("[ comes     ] in the mirror %lld ms after the bus\n", clock.elapsed());
    const WindowHandle w2 = findWinamp();
    EXPECT_NE(w2, w) << "a new player is a new window";
    // The old handle stays dead though a player is there again: handles are not passed on to a
    // successor.
    EXPECT_EQ(query(ws, w, 0, 104), 0);
    EXPECT_EQ(ws.windowText(w2), Track1);
}

TEST_F(MprisWindowSystemTest, HungPlayerAnswersZeroWithinTheLimit)
{
    TestPlayerProcess &player = startPlayer("hangs");
    const WindowHandle w = winamp();
    ASSERT_EQ(query(ws, w, 0, 104), 1);
    // The argument is unsigned because D-Bus methods are matched by argument type as well as by
    // name. The call is answered before the hang begins, so it succeeds itself.
    ASSERT_TRUE(player.call(TestPlayerInterface, QStringLiteral("Hang"), { 3u }));

    // Generous bounds around the 100 ms limit; a call waiting on the player would take 3 s.
    // Queries cost no call, so the hang shows at the first command.
    QElapsedTimer clock;
    clock.start();
    command(ws, w, 40048);
    EXPECT_LT(clock.elapsed(), 1000);
    clock.restart();
    // The last known status was 1, so a 0 here means that the mirrored values are withheld, not
    // that the player has stopped.
    EXPECT_EQ(query(ws, w, 0, 104), 0) << "a player that let a call time out is left alone";
    EXPECT_EQ(query(ws, w, 0, 105), 0);
    EXPECT_EQ(ws.windowText(w), "");
    EXPECT_EQ(findWinamp(), w) << "the bus still lists it";
    EXPECT_LT(clock.elapsed(), 1000) << "later messages do not wait again";

    // The test sends no further command: the window system must notice by itself that the player
    // answers again. The hang lasts 3 s, well inside the 10 s allowed.
    EXPECT_TRUE(eventually([&] { return query(ws, w, 0, 104) == 1; }, 10000))
        << "answers again once the player does";
}

TEST_F(MprisWindowSystemTest, UsableFromThreadsWithoutAnEventLoop)
{
    startPlayer("threads");
    ASSERT_NE(winamp(), 0u);
    // Both threads count here, hence the atomic. The count is checked once, after both have been
    // joined.
    std::atomic<int> failures { 0 };
    const auto work = [&] {
        // Plain std::threads run no Qt event loop, so every answer must come without one. The
        // player is left alone meanwhile, playing its first track of 205 s, so each round expects
        // the same values from both threads.
        for (int i = 0; i < 40; ++i) {
            const WindowHandle w = findWinamp();
            if (!w || query(ws, w, 0, 104) != 1 || ws.windowText(w) != Track1
                || query(ws, w, 1, 105) != 205)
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
