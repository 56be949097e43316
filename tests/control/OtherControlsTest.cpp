// Tests of MediaPlayerControl and TvViewerControl against FakeWindowSystem: the search by class
// name only, and the exact command numbers, sent only while found (Media Player) or always (TV).
#include "FakeWindowSystem.h"
#include "MediaPlayerControl.h"
#include "TvViewerControl.h"
#include "WindowPlayers.h"

#include <gtest/gtest.h>

#include <vector>

using Message = FakeWindowSystem::Message;
using Messages = std::vector<Message>;

namespace {

// Each row pairs a command with the wParam it must send. The tests loop over the table, so a new
// command needs one more row here. The name just labels a failure.
const struct
{
    const char *name;
    // The call needs the brackets in (control.*row.run)() because .* binds more loosely than the
    // call operator.
    void (MediaPlayerControl::*run)();
    std::uintptr_t wParam;
} MediaPlayerRows[] = {
    { "play", &MediaPlayerControl::play, 98344 },
    { "stop", &MediaPlayerControl::stop, 98345 },
    { "previous", &MediaPlayerControl::previous, 98346 },
    { "next", &MediaPlayerControl::next, 98347 },
    { "volumeUp", &MediaPlayerControl::volumeUp, 98351 },
    { "volumeDown", &MediaPlayerControl::volumeDown, 98352 },
    { "mute", &MediaPlayerControl::mute, 98353 },
    { "pause", &MediaPlayerControl::pause, 98318 },
};

// Same layout as MediaPlayerRows, but with pointers into TvViewerControl, a different type, so the
// two tables cannot be merged as they stand.
const struct
{
    const char *name;
    void (TvViewerControl::*run)();
    std::uintptr_t wParam;
} TvRows[] = {
    { "channelUp", &TvViewerControl::channelUp, 65802 },
    { "channelDown", &TvViewerControl::channelDown, 65803 },
    { "volumeUp", &TvViewerControl::volumeUp, 65910 },
    { "volumeDown", &TvViewerControl::volumeDown, 65911 },
    { "mute", &TvViewerControl::mute, 65938 },
    { "full", &TvViewerControl::full, 65856 },
};

TEST(MediaPlayerControl, CommandsGoOnlyWhileFound)
{
    FakeWindowSystem ws;
    ws.addWindow("Other", "WMPlayerApp"); // the title does not count
    MediaPlayerControl control(ws);
    EXPECT_FALSE(control.isFound());
    // The constructor has already searched: state is -1 for not found, and 1 once a search
    // succeeds.
    EXPECT_EQ(control.state, -1);
    for (const auto &row : MediaPlayerRows)
        (control.*row.run)();
    // Nothing is cleared between the calls, so one check after the loop catches a message from any
    // row.
    EXPECT_TRUE(ws.messages().empty());

    const WindowHandle player = ws.addWindow("WMPlayerApp", "Windows Media Player");
    // The player was opened after the controller was made, so it takes a new search to pick it up.
    control.findWindow();
    EXPECT_EQ(control.window, player);
    EXPECT_EQ(control.state, 1);
    for (const auto &row : MediaPlayerRows) {
        // Without this the previous row's message would still be in the log and the exact
        // comparison would fail.
        ws.clearMessages();
        (control.*row.run)();
        EXPECT_EQ(ws.messages(), (Messages { { player, WM_COMMAND_MESSAGE, row.wParam, 0 } }))
            << row.name;
    }

    ws.removeWindow(player);
    control.findWindow();
    EXPECT_EQ(control.state, -1);
    ws.clearMessages();
    control.play();
    EXPECT_TRUE(ws.messages().empty()) << "closed player";
}

TEST(TvViewerControl, CommandsGoEvenToNoWindow)
{
    FakeWindowSystem ws;
    ws.addWindow("Other", "K!TV XP"); // the title does not count
    TvViewerControl absent(ws);
    EXPECT_FALSE(absent.isFound());
    for (const auto &row : TvRows) {
        ws.clearMessages();
        (absent.*row.run)();
        // Handle 0 means no window was found; the command is sent there all the same, unlike the
        // Media Player commands.
        EXPECT_EQ(ws.messages(), (Messages { { 0, WM_COMMAND_MESSAGE, row.wParam, 0 } }))
            << row.name;
    }

    const WindowHandle tv = ws.addWindow("K!TV XP", "K!TV");
    TvViewerControl present(ws);
    EXPECT_EQ(present.window, tv);
    for (const auto &row : TvRows) {
        ws.clearMessages();
        (present.*row.run)();
        EXPECT_EQ(ws.messages(), (Messages { { tv, WM_COMMAND_MESSAGE, row.wParam, 0 } }))
            << row.name;
    }
}

// Controllers made without a window system use the process default.
TEST(ProgramControllers, UseTheInstalledDefault)
{
    FakeWindowSystem ws;
    const WindowHandle player = ws.addWindow("WMPlayerApp", "");
    const WindowHandle tv = ws.addWindow("K!TV XP", "");
    // This must come before the two controllers, which search as they are made. Being declared
    // after ws, it is also destroyed before ws.
    ScopedDefaultWindowSystem install(ws);
    MediaPlayerControl mediaPlayer;
    TvViewerControl tvViewer;
    EXPECT_EQ(mediaPlayer.window, player);
    EXPECT_EQ(tvViewer.window, tv);
}

} // namespace

// --- the window players -----------------------------------------------------------------------

namespace {

// Winamp's volume is asked again at each volume key: a volume set elsewhere is where the next
// step starts. A Winamp that tells none (0, as a hung window answers) keeps the controller's own.
TEST(WindowPlayers, VolumeStepsGoFromWinampsVolumeWhereverItWasSet)
{
    struct Row
    {
        const char *name;
        std::intptr_t told; // Winamp's answer to its volume query at the key
        std::uintptr_t sent; // the volume the step sets
    };
    const Row rows[] = {
        { "set to 200 elsewhere", 200, 184 },
        { "set to 10 elsewhere", 10, 0 },
        { "tells none", 0, 111 },
    };
    for (const Row &row : rows) {
        FakeWindowSystem ws;
        const WindowHandle winamp = ws.addWindow("Winamp v2.x", "1. A - B - Winamp");
        auto players = makeWindowPlayers(ws);
        Player &music = players->player(PlayerRole::Music);
        ws.setAnswer(winamp, WM_USER_MESSAGE, std::uintptr_t(-666), 122, row.told);
        ws.clearMessages();
        music.perform(PlayerAction::VolumeDown);
        const std::vector<FakeWindowSystem::Message> expected
            = { { winamp, WM_USER_MESSAGE, std::uintptr_t(-666), 122 },
                  { winamp, WM_USER_MESSAGE, row.sent, 122 } };
        EXPECT_EQ(ws.messages(), expected) << row.name;
        // The snapshot shows what Winamp tells, else the volume kept.
        EXPECT_EQ(music.snapshot().volume, row.told > 0 ? std::int32_t(row.told) : 111) << row.name;
    }
}

// Muted by Pelox (Winamp has 0), then raised in Winamp: the mute is over.
TEST(WindowPlayers, AVolumeRaisedInWinampEndsTheMute)
{
    FakeWindowSystem ws;
    const WindowHandle winamp = ws.addWindow("Winamp v2.x", "1. A - B - Winamp");
    auto players = makeWindowPlayers(ws);
    Player &music = players->player(PlayerRole::Music);
    music.perform(PlayerAction::Mute);
    EXPECT_TRUE(music.snapshot().muted) << "Winamp tells 0: still muted";
    ws.setAnswer(winamp, WM_USER_MESSAGE, std::uintptr_t(-666), 122, 90);
    const PlayerSnapshot raised = music.snapshot();
    EXPECT_FALSE(raised.muted);
    EXPECT_EQ(raised.volume, 90);
}

// Each action is its controller's message, and an action a program has no message for sends
// nothing.
TEST(WindowPlayers, ActionsAreTheControllersMessages)
{
    FakeWindowSystem ws;
    const WindowHandle winamp = ws.addWindow("Winamp v2.x", "1. A - B - Winamp");
    const WindowHandle media = ws.addWindow("WMPlayerApp", "Windows Media Player");
    const WindowHandle tv = ws.addWindow("K!TV XP", "K!TV XP");
    auto players = makeWindowPlayers(ws);
    struct Row
    {
        PlayerRole role;
        PlayerAction action;
        WindowHandle window;
        std::uintptr_t command; // 0: nothing sent
        std::intptr_t lParam;
    };
    const Row rows[] = {
        { PlayerRole::Music, PlayerAction::Next, winamp, 40048, 0 },
        { PlayerRole::Music, PlayerAction::SeekForward, winamp, 40060, 0 },
        { PlayerRole::Music, PlayerAction::SeekBack, winamp, 40061, 0 },
        { PlayerRole::Music, PlayerAction::ToggleShuffle, winamp, 40023, 0 },
        { PlayerRole::Music, PlayerAction::FullScreen, winamp, 40165, 0x10000 },
        { PlayerRole::Music, PlayerAction::ChannelUp, winamp, 0, 0 },
        { PlayerRole::MediaPlayer, PlayerAction::Pause, media, 0x1800E, 0 },
        { PlayerRole::MediaPlayer, PlayerAction::FullScreen, media, 0, 0 },
        { PlayerRole::Tv, PlayerAction::ChannelUp, tv, 0x1010A, 0 },
        { PlayerRole::Tv, PlayerAction::FullScreen, tv, 0x10140, 0 },
    };
    for (const Row &row : rows) {
        ws.clearMessages();
        players->player(row.role).perform(row.action);
        std::vector<FakeWindowSystem::Message> commands;
        for (const auto &m : ws.messages())
            if (m.message == WM_COMMAND_MESSAGE)
                commands.push_back(m);
        const std::vector<FakeWindowSystem::Message> expected = row.command
            ? std::vector<FakeWindowSystem::Message> { { row.window, WM_COMMAND_MESSAGE,
                row.command, row.lParam } }
            : std::vector<FakeWindowSystem::Message> {};
        EXPECT_EQ(commands, expected) << int(row.role) << " " << int(row.action);
    }
}

} // namespace
