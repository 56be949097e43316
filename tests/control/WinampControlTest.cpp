// Tests of WinampControl against FakeWindowSystem: the window search, the exact messages of each
// command and query, the volume taken from the player, the volume steps and mute, and the
// position and length figures.
#include "WinampControl.h"
#include "FakeWindowSystem.h"
#include "PositionSplit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Message = FakeWindowSystem::Message;
using Messages = std::vector<Message>;

namespace {

// --- Window search ---------------------------------------------------------------------------

struct WindowSpec
{
    const char *className;
    const char *title;
};

// One set of open windows and the search result it must give. The search count tells the stages
// apart: 1 means the v1 class matched, 2 the v2 class, 3 that the title was tried, whether or not
// it matched.
struct SearchCase
{
    const char *name;
    std::vector<WindowSpec> windows; // opened in this order
    int expected; // index of the window found, -1 for none
    std::size_t searchCount; // searches the controller makes
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the bytes of the struct.
void PrintTo(const SearchCase &c, std::ostream *out)
{
    *out << c.name;
}

class WinampSearch : public ::testing::TestWithParam<SearchCase>
{
};

// The order of opening must not decide the result. In V1BeforeV2AndTitle the v1 window opens last,
// yet index 2 is expected after a single search.
TEST_P(WinampSearch, FindsInOrderV1ThenV2ThenTitle)
{
    const SearchCase &c = GetParam();
    FakeWindowSystem ws;
    // Handles are kept in opening order, so the expected index of a case picks the handle the
    // controller must hold.
    std::vector<WindowHandle> handles;
    for (const WindowSpec &w : c.windows)
        handles.push_back(ws.addWindow(w.className, w.title));

    WinampControl control(ws);
    EXPECT_EQ(control.window, c.expected < 0 ? 0 : handles[c.expected]);
    EXPECT_EQ(control.isFound(), c.expected >= 0);
    EXPECT_EQ(ws.searches().size(), c.searchCount);
    // With no window found the controller sends nothing at all. With one found, the single message
    // is the volume query, 122 with -666.
    const Messages asked = c.expected < 0
        ? Messages {}
        : Messages { { handles[c.expected], WM_USER_MESSAGE, std::uintptr_t(-666), 122 } };
    EXPECT_EQ(ws.messages(), asked) << "making a controller only asks the window for its volume";
    // No answer is set in the fake, so the query gives 0. That is not taken as a volume, and the
    // start value 127 stays.
    EXPECT_EQ(control.volume, 127);
    EXPECT_EQ(control.muted, 0);
}

// The lambda turns each case name into part of the test name, so the names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WinampSearch,
    ::testing::Values(
        SearchCase { "V1BeforeV2AndTitle",
            { { "Winamp v2.x", "x" }, { "Other", "Winamp" }, { "Winamp v1.x", "y" } }, 2, 1 },
        SearchCase { "V2BeforeTitle",
            { { "Other", "Winamp" }, { "Winamp v2.x", "1. Song - Winamp" } }, 1, 2 },
        SearchCase { "TitleOfAnyClass", { { "Whatever", "Winamp" } }, 0, 3 },
        SearchCase { "TitleMustBeWhole", { { "Whatever", "1. Song - Winamp" } }, -1, 3 },
        SearchCase { "NoWinamp", { { "K!TV XP", "K!TV XP" }, { "WMPlayerApp", "Media" } }, -1, 3 }),
    [](const auto &info) { return std::string(info.param.name); });

// Neither window is given an answer to the volume query, so the second one cannot replace the kept
// 200. APlayerThatChangesOrComesBackGivesItsVolume covers the window that does answer.
TEST(WinampControl, SearchAgainFollowsWinampAndKeepsVolume)
{
    FakeWindowSystem ws;
    const WindowHandle first = ws.addWindow("Winamp v2.x", "Winamp");
    WinampControl control(ws);
    // The volume is set before the mute because a set while muted leaves the kept volume alone.
    control.setVolume(200);
    control.toggleMute();

    ws.removeWindow(first);
    control.findWindow();
    EXPECT_EQ(control.window, 0u);
    const WindowHandle second = ws.addWindow("Winamp v2.x", "Winamp");
    control.findWindow();
    EXPECT_EQ(control.window, second);
    EXPECT_EQ(control.volume, 200);
    EXPECT_EQ(control.muted, 1);
}

// --- The volume taken from the player -------------------------------------------------------

constexpr std::uintptr_t VolumeQuery = std::uintptr_t(-666);

// Answers 1 to 255 are taken as the volume; others leave the start value 127. Of those, -1 alone
// leaves the question open, so the next search asks the same window again, while 0 and 256 settle
// it.
TEST(WinampControl, StartsFromThePlayersVolumeWhereItCanBeRead)
{
    const struct
    {
        const char *name;
        std::intptr_t answer; // to WM_USER 122 with -666
        // The field has 8 bits, so an unchecked 256 would be stored as 0; the row expects 127
        // instead.
        std::uint8_t volume; // after the first search
        bool askedAgain; // at the next search of the same window
    } rows[] = {
        { "full", 255, 255, false },
        { "half", 128, 128, false },
        { "one", 1, 1, false },
        { "no answer", 0, 127, false },
        { "not known yet", -1, 127, true },
        { "out of range", 256, 127, false },
    };
    for (const auto &row : rows) {
        FakeWindowSystem ws;
        const WindowHandle winamp = ws.addWindow("Winamp v2.x", "Winamp");
        ws.setAnswer(winamp, WM_USER_MESSAGE, VolumeQuery, 122, row.answer);
        WinampControl control(ws);
        EXPECT_EQ(control.volume, row.volume) << row.name;
        // Drops the query of the construction, so the comparison below sees just what the second
        // search sends.
        ws.clearMessages();
        control.findWindow();
        const Messages again = row.askedAgain
            ? Messages { { winamp, WM_USER_MESSAGE, VolumeQuery, 122 } }
            : Messages {};
        EXPECT_EQ(ws.messages(), again) << row.name;
    }
}

// Up from 255 would be 271 and is held at 255; down then gives 255 - 16 = 239. Had the answer been
// ignored, the first step would have sent 143, from 127. The two steps send their new volumes and
// no query of their own.
TEST(WinampControl, FirstStepGoesFromThePlayersVolume)
{
    FakeWindowSystem ws;
    const WindowHandle winamp = ws.addWindow("Winamp v2.x", "Winamp");
    ws.setAnswer(winamp, WM_USER_MESSAGE, VolumeQuery, 122, 255);
    WinampControl control(ws);
    ws.clearMessages();
    control.volumeUp();
    control.volumeDown();
    EXPECT_EQ(ws.messages(),
        (Messages { { winamp, WM_USER_MESSAGE, 255, 122 }, { winamp, WM_USER_MESSAGE, 239, 122 } }))
        << "at full volume, up stays at full, and down goes one step below it";
}

TEST(WinampControl, APlayerThatChangesOrComesBackGivesItsVolume)
{
    FakeWindowSystem ws;
    const WindowHandle first = ws.addWindow("Winamp v2.x", "Winamp");
    ws.setAnswer(first, WM_USER_MESSAGE, VolumeQuery, 122, 200);
    WinampControl control(ws);
    ASSERT_EQ(control.volume, 200);
    control.volumeUp();
    // The fake still answers 200 here, so a second query would undo the step from 200 to 216. The
    // kept 216 shows that an unchanged window is not asked.
    control.findWindow();
    EXPECT_EQ(control.volume, 216) << "the same window is not asked again";

    ws.removeWindow(first);
    control.findWindow();
    EXPECT_EQ(control.volume, 216) << "no window: the volume is kept";
    const WindowHandle second = ws.addWindow("Winamp v2.x", "Winamp");
    // The answer must be in place before findWindow, since the search that meets a new window asks
    // for its volume at once.
    ws.setAnswer(second, WM_USER_MESSAGE, VolumeQuery, 122, 64);
    control.findWindow();
    EXPECT_EQ(control.window, second);
    EXPECT_EQ(control.volume, 64);
}

// --- Exact messages of the commands and queries ----------------------------------------------

class WinampMessages : public ::testing::Test
{
protected:
    // These three members are initialised in the order they are declared, and the order matters:
    // the window must exist in the fake before the controller is built, because its constructor
    // does the search.
    FakeWindowSystem ws;
    WindowHandle winamp = ws.addWindow("Winamp v1.x", "Winamp");
    WinampControl control { ws };

    // The volume query of the construction is left out of what the tests compare.
    void SetUp() override { ws.clearMessages(); }

    Message cmd(std::uintptr_t wParam, std::intptr_t lParam = 0) const
    {
        return { winamp, WM_COMMAND_MESSAGE, wParam, lParam };
    }
    // In these messages lParam names the request and wParam carries its argument: user(216, 122)
    // sets volume 216, while -666 in the same place asks for the volume.
    Message user(std::uintptr_t wParam, std::intptr_t lParam) const
    {
        return { winamp, WM_USER_MESSAGE, wParam, lParam };
    }
};

TEST_F(WinampMessages, Commands)
{
    const struct
    {
        const char *name;
        // A std::function takes both member function pointers and lambdas, and either is called as
        // run(control).
        std::function<void(WinampControl &)> run;
        Message expected;
    } rows[] = {
        { "previous", &WinampControl::previous, cmd(40044) },
        { "stop", &WinampControl::stop, cmd(40047) },
        { "next", &WinampControl::next, cmd(40048) },
        { "seekForward", &WinampControl::seekForward, cmd(40060) },
        { "seekBack", &WinampControl::seekBack, cmd(40061) },
        { "toggleShuffle", &WinampControl::toggleShuffle, cmd(40023) },
        { "full", &WinampControl::full, cmd(40165, 0x10000) },
    };
    for (const auto &row : rows) {
        // Clearing before each row makes the comparison exact: a command that sent a second
        // message, such as a query, would fail.
        ws.clearMessages();
        row.run(control);
        EXPECT_EQ(ws.messages(), Messages { row.expected }) << row.name;
    }
}

// The status is asked first and the answer picks the command: 1 and 3 give 40046, the other values
// tried give 40045. A missing window answers 0 and so also gives 40045.
TEST_F(WinampMessages, PlayPauseFollowsStatus)
{
    const struct
    {
        std::intptr_t status;
        std::uintptr_t command;
    } rows[] = { { 1, 40046 }, { 3, 40046 }, { 0, 40045 }, { 2, 40045 }, { -1, 40045 } };
    for (const auto &row : rows) {
        ws.setAnswer(winamp, WM_USER_MESSAGE, 0, 104, row.status);
        ws.clearMessages();
        control.playPause();
        EXPECT_EQ(ws.messages(), (Messages { user(0, 104), cmd(row.command) }))
            << "status " << row.status;
    }
}

// The three figures share request 126 and differ in wParam. Answers come back unscaled, so 44
// stays 44.
TEST_F(WinampMessages, StreamQueriesReturnTheAnswer)
{
    ws.setAnswer(winamp, WM_USER_MESSAGE, 0, 126, 44);
    ws.setAnswer(winamp, WM_USER_MESSAGE, 1, 126, 192);
    ws.setAnswer(winamp, WM_USER_MESSAGE, 2, 126, 2);
    EXPECT_EQ(control.sampleRate(), 44);
    EXPECT_EQ(control.bitRate(), 192);
    EXPECT_EQ(control.channels(), 2);
    EXPECT_EQ(ws.messages(), (Messages { user(0, 126), user(1, 126), user(2, 126) }));
}

TEST_F(WinampMessages, TrackAndStatus)
{
    ws.setAnswer(winamp, WM_USER_MESSAGE, 0, 125, 0);
    ws.setAnswer(winamp, WM_USER_MESSAGE, 0, 104, 3);
    // Neither -99 can be a result of the answers set above, so a value the call failed to store
    // would show.
    std::int32_t track = -99;
    std::int32_t status = -99;
    control.trackAndStatus(&track, &status);
    EXPECT_EQ(track, 1) << "playlist position 0 is track 1";
    EXPECT_EQ(status, 3);
    // Null pointers are allowed, singly or together; the answer without a place to go is dropped.
    control.trackAndStatus(nullptr, nullptr);
    control.trackAndStatus(&track, nullptr);
    EXPECT_EQ(ws.messages(),
        (Messages {
            user(0, 125), user(0, 104), user(0, 125), user(0, 104), user(0, 125), user(0, 104) }))
        << "both queries go whichever pointers are given";

    // A nonsensical playlist position of the largest integer wraps instead of overflowing.
    ws.setAnswer(winamp, WM_USER_MESSAGE, 0, 125, INT32_MAX);
    control.trackAndStatus(&track, nullptr);
    EXPECT_EQ(track, INT32_MIN);
}

// Position and length share request 105, with wParam 0 for the position in milliseconds and 1 for
// the length in seconds. Each call makes its own query, so a text and parts fetched one after the
// other can come from different moments.
TEST_F(WinampMessages, PositionAndLengthQueries)
{
    char text[64];
    std::int8_t a, b, c;
    control.positionText(text);
    control.positionParts(a, b, c);
    control.lengthText(text);
    control.lengthParts(a, b);
    EXPECT_EQ(ws.messages(), (Messages { user(0, 105), user(0, 105), user(1, 105), user(1, 105) }));
}

// Without Winamp every message goes to window 0 and every answer is 0.
TEST(WinampControl, WithoutWinampQueriesAnswerZero)
{
    FakeWindowSystem ws;
    WinampControl control(ws);
    ASSERT_FALSE(control.isFound());
    control.playPause();
    EXPECT_EQ(ws.takeMessages(),
        (Messages { { 0, WM_USER_MESSAGE, 0, 104 }, { 0, WM_COMMAND_MESSAGE, 40045, 0 } }));
    // The old content shows that the buffer is really emptied, not just left alone.
    char text[64] = "junk";
    control.positionText(text);
    EXPECT_STREQ(text, "");
    std::strcpy(text, "junk");
    control.lengthText(text);
    EXPECT_STREQ(text, "");
    std::int32_t track = -99, status = -99;
    control.trackAndStatus(&track, &status);
    // The answer 0 plus one gives track 1, the same as for a real first track, so the track number
    // cannot tell whether Winamp is there; isFound can.
    EXPECT_EQ(track, 1);
    EXPECT_EQ(status, 0);
    // The combined value is 0 only if all three answers are 0.
    EXPECT_EQ(control.sampleRate() | control.bitRate() | control.channels(), 0);
}

// --- Volume and mute -------------------------------------------------------------------------

TEST_F(WinampMessages, VolumeStepsAndLimits)
{
    // Steps of 16 stop at the limits, but setVolume keeps the low 8 bits: 239 + 16 is exactly 255,
    // 16 - 16 is 0, while 300 becomes 300 - 256 = 44 and -1 becomes 255.
    const struct
    {
        const char *name;
        std::uint8_t start;
        std::function<void(WinampControl &)> run;
        std::uint8_t expected; // stored and sent
    } rows[] = {
        { "up 238", 238, &WinampControl::volumeUp, 254 },
        { "up 239", 239, &WinampControl::volumeUp, 255 },
        { "up 255", 255, &WinampControl::volumeUp, 255 },
        { "down 17", 17, &WinampControl::volumeDown, 1 },
        { "down 16", 16, &WinampControl::volumeDown, 0 },
        { "down 0", 0, &WinampControl::volumeDown, 0 },
        { "set 300", 127, [](WinampControl &c) { c.setVolume(300); }, 44 },
        { "set -1", 127, [](WinampControl &c) { c.setVolume(-1); }, 255 },
    };
    for (const auto &row : rows) {
        // Writing the field directly sets the starting point without sending anything.
        control.volume = row.start;
        ws.clearMessages();
        row.run(control);
        EXPECT_EQ(control.volume, row.expected) << row.name;
        // A step at a limit still sends its message, although 255 or 0 does not change.
        EXPECT_EQ(ws.messages(), Messages { user(row.expected, 122) }) << row.name;
    }
}

TEST_F(WinampMessages, EightStepsFromTheStartVolume)
{
    // Eight steps of 16 lead from 127 exactly to 255, and the ninth stays there. Going down,
    // fifteen steps reach 15, the sixteenth is cut to 0 and the last stays at 0.
    const std::vector<std::uintptr_t> up = { 143, 159, 175, 191, 207, 223, 239, 255, 255 };
    const std::vector<std::uintptr_t> down
        = { 239, 223, 207, 191, 175, 159, 143, 127, 111, 95, 79, 63, 47, 31, 15, 0, 0 };
    Messages expected;
    for (std::uintptr_t v : up) {
        control.volumeUp();
        expected.push_back(user(v, 122));
    }
    for (std::uintptr_t v : down) {
        control.volumeDown();
        expected.push_back(user(v, 122));
    }
    EXPECT_EQ(ws.messages(), expected);
}

// While muted, every volume message carries 0, whatever happens to the kept volume. The second
// toggle sends the kept one, here 200 + 16 = 216, because the set to 100 was not stored.
TEST_F(WinampMessages, MuteWhileStepping)
{
    control.setVolume(200);
    ws.clearMessages();
    control.toggleMute();
    EXPECT_EQ(control.muted, 1);
    EXPECT_EQ(control.volume, 200);
    control.volumeUp();
    EXPECT_EQ(control.volume, 216) << "a step while muted still moves the kept volume";
    control.setVolume(100);
    EXPECT_EQ(control.volume, 216) << "setting while muted keeps the volume";
    control.toggleMute();
    EXPECT_EQ(control.muted, 0);
    EXPECT_EQ(
        ws.messages(), (Messages { user(0, 122), user(0, 122), user(0, 122), user(216, 122) }));
}

// Both controllers drive the same window but share no volume. After the first sends 200, the
// second steps from its own 127 and sends 143, so the player's volume drops.
TEST(WinampControl, EachInstanceKeepsItsOwnVolume)
{
    FakeWindowSystem ws;
    const WindowHandle winamp = ws.addWindow("Winamp v2.x", "Winamp");
    WinampControl windowControl(ws);
    WinampControl remoteControl(ws);
    ws.clearMessages();
    windowControl.setVolume(200);
    remoteControl.volumeUp();
    EXPECT_EQ(ws.messages(),
        (Messages {
            { winamp, WM_USER_MESSAGE, 200, 122 }, { winamp, WM_USER_MESSAGE, 143, 122 } }));
}

// --- Position and length figures -------------------------------------------------------------

TEST_F(WinampMessages, PositionTextsAndParts)
{
    // Zero and negative positions give an empty text, but 9 ms already gives 0:00.00, as the
    // hundredths are cut, not rounded. By whole-number division 200,699,980 ms would be
    // 3344:59.98; the expected 3345:00.00 comes from the carry in the split.
    const struct
    {
        std::intptr_t milliseconds;
        const char *text;
        // The text keeps the full minutes while the part wraps: 167 is stored as 167 - 256 = -89.
        int minutes, seconds, hundredths; // as positionParts stores them (low 8 bits)
    } rows[] = {
        { 0, "", 0, 0, 0 },
        { -5, "", 0, 0, 0 },
        { 9, "0:00.00", 0, 0, 0 },
        { 10, "0:00.01", 0, 0, 1 },
        { 59999, "0:59.99", 0, 59, 99 },
        { 60000, "1:00.00", 1, 0, 0 },
        { 61010, "1:01.01", 1, 1, 1 },
        { 3600000, "60:00.00", 60, 0, 0 },
        { 10079998, "167:59.99", -89, 59, 99 },
        { 10079999, "168:00.00", -88, 0, 0 },
        // Far out a carried minute would otherwise show a negative hundredth.
        { 200699980, "3345:00.00", static_cast<std::int8_t>(3345 & 0xFF), 0, 0 },
        // The longest text; the factors' excess adds about 0.1 s here (2,147,483.749 s).
        { 2147483647, "35791:23.74", static_cast<std::int8_t>(35791 & 0xFF), 23, 74 },
    };
    for (const auto &row : rows) {
        ws.setAnswer(winamp, WM_USER_MESSAGE, 0, 105, row.milliseconds);
        char text[64];
        // With no zero byte left in the buffer, the text can match only if the method writes its
        // own terminator.
        std::memset(text, 'x', sizeof text);
        control.positionText(text);
        EXPECT_STREQ(text, row.text) << row.milliseconds << " ms";
        // The value 7 is in no row's expected parts, so a part left unwritten fails even where 0
        // is expected.
        std::int8_t m = 7, s = 7, h = 7;
        control.positionParts(m, s, h);
        EXPECT_EQ(m, row.minutes) << row.milliseconds << " ms";
        EXPECT_EQ(s, row.seconds) << row.milliseconds << " ms";
        EXPECT_EQ(h, row.hundredths) << row.milliseconds << " ms";
    }
}

// The single-precision split gives the integer split up to 10,079,998 ms, and carries at
// 10,079,999.
TEST(PositionSplit, EqualsTheIntegerSplitUpTo10079998)
{
    // The loop starts at 1, so 0 is free to mean that no position differed.
    std::int32_t first = 0;
    for (std::int32_t r = 1; r <= 10079998; ++r) {
        const PositionSplit split = splitPosition(r);
        // The reference is plain integer division: 61,010 ms gives 1 minute, 61 % 60 = 1 second
        // and 10 / 10 = 1 hundredth.
        if (split.minutes != r / 60000 || split.seconds != (r / 1000) % 60
            || split.hundredths != (r % 1000) / 10) {
            first = r;
            break;
        }
    }
    EXPECT_EQ(first, 0) << "first differing position";
    // Integer division would give 167:59.99 here; the split gives the next full minute, with
    // seconds and hundredths carried to 0 as well.
    const PositionSplit carried = splitPosition(10079999);
    EXPECT_EQ(carried.minutes, 168);
    EXPECT_EQ(carried.seconds, 0);
    EXPECT_EQ(carried.hundredths, 0);
}

// The last two rows lie on either side of a limit: 2,147,483 s is still within 32 signed bits as
// milliseconds, 2,147,484 s is not, and it gives the same empty text and zero parts as no length.
TEST_F(WinampMessages, LengthTextsAndParts)
{
    const struct
    {
        std::intptr_t seconds;
        const char *text;
        int minutes, secs; // as lengthParts stores them (low 8 bits)
    } rows[] = {
        { 0, "", 0, 0 },
        { -1, "", 0, 0 },
        { 59, "0:59", 0, 59 },
        { 60, "1:00", 1, 0 },
        { 3600, "60:00", 60, 0 },
        { 2147483, "35791:23", static_cast<std::int8_t>(35791 & 0xFF), 23 },
        { 2147484, "", 0, 0 },
    };
    for (const auto &row : rows) {
        ws.setAnswer(winamp, WM_USER_MESSAGE, 1, 105, row.seconds);
        char text[64];
        std::memset(text, 'x', sizeof text);
        control.lengthText(text);
        EXPECT_STREQ(text, row.text) << row.seconds << " s";
        std::int8_t m = 7, s = 7;
        control.lengthParts(m, s);
        EXPECT_EQ(m, row.minutes) << row.seconds << " s";
        EXPECT_EQ(s, row.secs) << row.seconds << " s";
    }
}

} // namespace
