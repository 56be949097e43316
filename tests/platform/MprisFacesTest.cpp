// The Media Player's and the TV viewer's faces against two test players on the private bus:
// driven through the real controllers, every command reaches the player its face names and no
// other; without a setting, or with one naming an absent player, the window does not exist.
#include "MediaPlayerControl.h"
#include "MprisTestSupport.h"
#include "MprisWindowSystem.h"
#include "TvViewerControl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {
// Starts child-process players, builds the window system with the settings under test, and judges
// the controllers by two things: the lines each player's own call log gains, and the windows a
// search finds. The first test is a chain of presses, so the volume and fullscreen state one row
// leaves is where the next row starts. The second builds a new window system for each settings
// case, against one player that stays up throughout. In both, the controllers under test are built
// only after a poll has shown that the mirror is filled.
TEST(MprisFaces, EachCommandReachesItsPlayerAndNoOther)
{
    TestPlayerProcess music(uniqueName("music"));
    TestPlayerProcess tv(uniqueName("tv"));
    ASSERT_TRUE(music.start());
    ASSERT_TRUE(tv.start());
    MprisWindowSystem ws(
        optionsWith({ { "Linux/MediaPlayer", music.name() }, { "Linux/Tv", tv.name() } }));
    // Both mirrored, read in full (a volume to step from).
    ASSERT_TRUE(eventually([&] {
        // Each try builds new controllers, because their state and window are checked right after
        // construction with no call in between. Those of a failed try are dropped; the ones
        // pressed below are built once the mirror is ready.
        MediaPlayerControl m(ws);
        TvViewerControl t(ws);
        return m.state == 1 && t.window != 0;
    }));
    MediaPlayerControl player(ws);
    TvViewerControl viewer(ws);

    struct Row
    {
        const char *what;
        std::function<void()> press;
        TestPlayerProcess *target;
        const char *logged; // nullptr: nothing reaches either player
    };
    // Order matters, because volume carries over. From 1, a step down writes 0.9375 (a step of
    // 1/16) and a step up returns to 1; at the top the write is still sent, held at 1. Mute writes
    // 0 and a second mute puts back the level before it: 1 for the music player, but 0.9375 for
    // the TV player, which was stepped down first.
    const Row rows[] = {
        { "play", [&] { player.play(); }, &music, "Player.Play" },
        { "pause", [&] { player.pause(); }, &music, "Player.Pause" },
        { "stop", [&] { player.stop(); }, &music, "Player.Stop" },
        { "previous", [&] { player.previous(); }, &music, "Player.Previous" },
        { "next", [&] { player.next(); }, &music, "Player.Next" },
        { "volume down", [&] { player.volumeDown(); }, &music, "Set Player.Volume 0.9375" },
        { "volume up", [&] { player.volumeUp(); }, &music, "Set Player.Volume 1" },
        { "volume up at the top", [&] { player.volumeUp(); }, &music, "Set Player.Volume 1" },
        { "mute", [&] { player.mute(); }, &music, "Set Player.Volume 0" },
        { "mute again", [&] { player.mute(); }, &music, "Set Player.Volume 1" },
        { "Update Info's command",
            [&] {
                // Sent straight to the window, without a controller. The low 16 bits are 0x0C84
                // and the high word is 1, and neither log may grow.
                ws.sendMessage(
                    ws.findWindow("Media Player 2", nullptr), WM_COMMAND_MESSAGE, 0x10C84, 0);
            },
            &music, nullptr },
        { "channel up", [&] { viewer.channelUp(); }, &tv, "Player.Next" },
        { "channel down", [&] { viewer.channelDown(); }, &tv, "Player.Previous" },
        { "tv volume down", [&] { viewer.volumeDown(); }, &tv, "Set Player.Volume 0.9375" },
        { "tv mute", [&] { viewer.mute(); }, &tv, "Set Player.Volume 0" },
        { "tv mute again", [&] { viewer.mute(); }, &tv, "Set Player.Volume 0.9375" },
        { "full", [&] { viewer.full(); }, &tv, "Set MediaPlayer2.Fullscreen true" },
        { "full again", [&] { viewer.full(); }, &tv, "Set MediaPlayer2.Fullscreen false" },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        TestPlayerProcess *other = r.target == &music ? &tv : &music;
        // The logs run from each player's start, so only lines past these sizes belong to this
        // row. Comparing the whole added list, rather than searching it, also catches a command
        // that was sent twice.
        const int targetBefore = r.target->log().size();
        const int otherBefore = other->log().size();
        r.press();
        const QStringList added = r.target->log().mid(targetBefore);
        if (r.logged)
            EXPECT_EQ(added, QStringList { QString::fromLatin1(r.logged) });
        else
            EXPECT_EQ(added, QStringList {});
        EXPECT_EQ(other->log().mid(otherBefore), QStringList {});
    }
}

TEST(MprisFaces, WindowsExistOnlyForAPlayerTheSettingsName)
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
        MprisWindowSystem ws(optionsWith(c.settings));
        // Winamp's face, without a setting, takes the player: the mirror has it then.
        ASSERT_TRUE(eventually([&] { return ws.findWindow("Winamp v2.x", nullptr) != 0; }));
        // Built only after the wait: before it, the rows expecting no window could pass merely
        // because the mirror was still empty.
        MediaPlayerControl player(ws);
        TvViewerControl viewer(ws);
        EXPECT_EQ(player.state == 1, c.mediaPlayer);
        EXPECT_EQ(ws.findWindow("Media Player 2", nullptr) != 0, c.mediaPlayer);
        EXPECT_EQ(viewer.window != 0, c.tv);
        EXPECT_EQ(ws.findWindow(nullptr, "K!TV XP"), 0u) << "found by class only";
        if (c.mediaPlayer && c.tv) {
            EXPECT_NE(player.window, viewer.window) << "two faces, two windows";
        }
        EXPECT_EQ(ws.windowText(player.window), "") << "only Winamp's face has a text";
    }
}
} // namespace
