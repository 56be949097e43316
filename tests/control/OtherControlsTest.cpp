// Tests of MediaPlayerControl and TvViewerControl against FakeWindowSystem: the search by class
// name only, and the exact command numbers, sent only while found (Media Player) or always (TV).
#include "FakeWindowSystem.h"
#include "MediaPlayerControl.h"
#include "TvViewerControl.h"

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
