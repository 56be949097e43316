// Table tests of the remote layer's pure parts: where the clock hands end, the status line of the
// main window, the key table and the level steps, and the lines of the Winamp screen.
#include "ClockHands.h"
#include "KeyMap.h"
#include "PlayerScreen.h"
#include "StatusLine.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// --- clock hands ------------------------------------------------------------------------------

struct TipCase
{
    const char *name;
    // Filled by the angle functions when the table is built, so each case checks the angle and the
    // tip computed from it together.
    double angle;
    int length;
    // Expected dot, counted from the top left: row grows downwards and column to the right, so a
    // hand at 6:00 has a larger row than at 0:00.
    HandTip tip;
};

TEST(ClockHands, TipsLandOnTheDotsOfTheFace)
{
    // The quarter positions fix the centre at row 15, column 106, and the lengths at 8, 11 and 14
    // dots for hour, minute and second. Slanted hands pin the rounding, which drops the fraction:
    // 5:00 is 150 degrees, 8 * cos 30 = 6.93, and 15 + 6.93 = 21.93 gives row 21. Its column lies
    // at the edge of 110 and is expected as 109, so a change to rounding to nearest, or to the
    // order of the arithmetic, can move these tips by a dot.
    const TipCase cases[] = {
        { "hour 0:00", hourHandAngle(0, 0), HourHandLength, { 7, 106 } },
        { "hour 12:00", hourHandAngle(12, 0), HourHandLength, { 7, 106 } },
        { "hour 3:00", hourHandAngle(3, 0), HourHandLength, { 15, 114 } },
        { "hour 5:00", hourHandAngle(5, 0), HourHandLength, { 21, 109 } },
        { "hour 6:00", hourHandAngle(6, 0), HourHandLength, { 23, 106 } },
        { "hour 9:00", hourHandAngle(9, 0), HourHandLength, { 15, 98 } },
        { "hour 11:00", hourHandAngle(11, 0), HourHandLength, { 8, 101 } },
        { "hour 17:00 as 5:00", hourHandAngle(17, 0), HourHandLength, { 21, 109 } },
        { "minute 0", minuteHandAngle(0), MinuteHandLength, { 4, 106 } },
        { "minute 15", minuteHandAngle(15), MinuteHandLength, { 15, 117 } },
        { "minute 30", minuteHandAngle(30), MinuteHandLength, { 26, 106 } },
        { "minute 45", minuteHandAngle(45), MinuteHandLength, { 15, 95 } },
        { "second 0", secondHandAngle(0), SecondHandLength, { 1, 106 } },
        { "second 15", secondHandAngle(15), SecondHandLength, { 15, 120 } },
        { "second 30", secondHandAngle(30), SecondHandLength, { 29, 106 } },
        { "second 45", secondHandAngle(45), SecondHandLength, { 15, 92 } },
        { "second 5", secondHandAngle(5), SecondHandLength, { 2, 113 } },
        { "second 25", secondHandAngle(25), SecondHandLength, { 27, 112 } },
        { "second 55", secondHandAngle(55), SecondHandLength, { 2, 98 } },
    };
    for (const TipCase &c : cases) {
        const HandTip tip = handTip(c.angle, c.length);
        EXPECT_EQ(tip.row, c.tip.row) << c.name;
        EXPECT_EQ(tip.column, c.tip.column) << c.name;
    }
}

// Only the direction of the move is checked, not the exact dot. With 8 dots from the centre at row
// 15, column 106, 3:30 is 15 degrees past 3:00: about 2.07 rows down and 7.73 columns right,
// against 0 and 8 at 3:00.
TEST(ClockHands, HourHandMovesWithTheMinute)
{
    // Half past three lies between 3:00 and 4:00, below the 3:00 tip.
    const HandTip at330 = handTip(hourHandAngle(3, 30), HourHandLength);
    EXPECT_GT(at330.row, 15);
    EXPECT_LT(at330.column, 114);
}

// --- status line ------------------------------------------------------------------------------

TEST(StatusLine, FormatsWinampFiguresAndTheKey)
{
    struct Case
    {
        // Filled by position, so the order of the members matters here: bit rate, sample rate,
        // channels, position, length, track number, status, key code and the player's name. An
        // empty name leaves out the "name: " prefix.
        StatusFigures figures;
        const char *line;
    };
    // The blanks between the fields stay when a text is empty, as in "Pos=  Len=". The status is
    // signed decimal, while the key code is eight upper-case hex digits without a prefix.
    const Case cases[] = {
        { { 128, 44, 2, "1:05.30", "3:12", 4, 1, 0x02730C00u, {} },
            "128 KBPS  44 KHz  2 CH  Pos=1:05.30  Len=3:12  TrkNb=4  Status=1 ir=02730C00" },
        // Winamp absent, no key yet.
        { { 0, 0, 0, "", "", 1, 0, 0xFFFFFFFFu, {} },
            "0 KBPS  0 KHz  0 CH  Pos=  Len=  TrkNb=1  Status=0 ir=FFFFFFFF" },
        // Any status answer is shown as a number; small codes keep their leading zeros.
        { { 5, 8, 1, "0:00.01", "0:59", 2, -7, 0x00000A0Bu, {} },
            "5 KBPS  8 KHz  1 CH  Pos=0:00.01  Len=0:59  TrkNb=2  Status=-7 ir=00000A0B" },
        // Where there is a choice of players, the one followed comes first.
        { { 128, 44, 2, "1:05.30", "3:12", 4, 1, 0x02730C00u, "vlc" },
            "vlc: 128 KBPS  44 KHz  2 CH  Pos=1:05.30  Len=3:12  TrkNb=4  Status=1 ir=02730C00" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(statusLine(c.figures).toStdString(), c.line);
}

// --- key table --------------------------------------------------------------------------------

struct KeyCase
{
    std::uint32_t code;
    // Given as a named constant or as a plain number; the plain numbers check the cell that
    // applies in modes without a name in this table.
    Mode mode;
    KeyDeed deed;
    // A label is five characters, filled up with blanks: "Mute ", "CH+  ".
    const char *label; // nullptr: none
};

// One code is looked up in several modes, because the row is found by the code alone and the cell
// within it by the mode.
TEST(KeyMap, ActionsAndLabelsDependOnTheMode)
{
    using A = KeyAction;
    using P = PlayerAction;
    // Deed and label are chosen separately: 02004000 pauses in ModeMediaPlayer but still reads
    // "Full.". In these cases a label goes only with a tv deed in ModeTv or a mediaPlayer deed in
    // ModeMediaPlayer; the same deed from another mode, such as ChannelUp in ModeWinamp, has none.
    const KeyCase cases[] = {
        { 0x02004000, ModeTv, tv(P::FullScreen), "Full." },
        { 0x02004000, ModeMediaPlayer, mediaPlayer(P::Pause), "Full." },
        { 0x02004000, ModeWinamp, music(P::FullScreen), nullptr },
        { 0x02004000, ModeAnalogClock, doing(A::Nothing), nullptr },
        { 0x02004000, 3, doing(A::Nothing), nullptr },
        { 0x02004C00, ModeTv, tv(P::Mute), "Mute " },
        { 0x02004C00, ModeMediaPlayer, mediaPlayer(P::Mute), "Mute " },
        { 0x02004C00, ModeDigitalClock, music(P::Mute), nullptr },
        { 0x02004C00, 0, doing(A::Nothing), nullptr },
        { 0x02018000, ModeTv, tv(P::VolumeUp), "Vol+ " },
        { 0x02018000, ModeMediaPlayer, mediaPlayer(P::VolumeUp), "Vol+ " },
        { 0x02018000, ModeWinamp, music(P::VolumeUp), nullptr },
        { 0x02018000, 9, doing(A::Nothing), nullptr },
        { 0x02018400, ModeTv, tv(P::VolumeDown), "Vol- " },
        { 0x02018400, ModeAnalogClock, music(P::VolumeDown), nullptr },
        { 0x02120000, ModeTv, tv(P::ChannelUp), "CH+  " },
        { 0x02120000, ModeWinamp, tv(P::ChannelUp), nullptr },
        { 0x02120400, ModeTv, tv(P::ChannelDown), "CH-  " },
        { 0x02120400, 5, tv(P::ChannelDown), nullptr },
        { 0x03920000, ModeMediaPlayer, mediaPlayer(P::Pause), "Pause" },
        { 0x03920000, ModeTv, mediaPlayer(P::Pause), nullptr },
        { 0x03930200, ModeMediaPlayer, mediaPlayer(P::Stop), "Stop " },
        { 0x03930C00, ModeMediaPlayer, mediaPlayer(P::Play), "Play " },
        { 0x03980000, ModeMediaPlayer, mediaPlayer(P::Next), "Next " },
        { 0x03980400, ModeMediaPlayer, mediaPlayer(P::Previous), "Prev." },
        { 0x03980400, ModeWinamp, mediaPlayer(P::Previous), nullptr },
        { 0x02720000, 7, music(P::PlayPause), nullptr },
        { 0x02720600, ModeTv, music(P::SeekBack), nullptr },
        { 0x02730000, ModeTv, music(P::ToggleShuffle), nullptr },
        { 0x02730200, ModeMediaPlayer, music(P::Stop), nullptr },
        { 0x02730800, ModeDigitalClock, music(P::SeekForward), nullptr },
        { 0x02730C00, ModeAnalogClock, music(P::Next), nullptr },
        { 0x027C0000, ModeWinamp, music(P::Previous), nullptr },
        { 0x02040C00, ModeTv, doing(A::ToggleVisibility), nullptr },
        { 0x03300000, 2, doing(A::LevelToggle), nullptr },
        { 0x03380000, ModeWinamp, doing(A::LevelUp), nullptr },
        { 0x03380400, ModeTv, doing(A::LevelDown), nullptr },
        { 0x88888800, ModeTv, music(P::Next), nullptr },
        { 0x88888801, ModeWinamp, music(P::Previous), nullptr },
        { 0x88888803, ModeMediaPlayer, music(P::PlayPause), nullptr },
        { 0x88888804, ModeAnalogClock, doing(A::ToggleVisibility), nullptr },
    };
    for (const KeyCase &c : cases) {
        const KeyRow *row = findKeyRow(c.code);
        // The row is dereferenced next, so a code without one ends the test here instead of only
        // being noted.
        ASSERT_NE(row, nullptr) << std::hex << c.code;
        const KeyCell &cell = keyCellFor(*row, c.mode);
        EXPECT_TRUE(cell.deed == c.deed) << std::hex << c.code << std::dec << " in mode " << c.mode;
        // Null labels become "(none)" because a std::string must not be built from a null pointer;
        // turning both sides into strings also compares the text, not the addresses.
        EXPECT_EQ(cell.label ? std::string(cell.label) : std::string("(none)"),
            c.label ? std::string(c.label) : std::string("(none)"))
            << std::hex << c.code << std::dec << " in mode " << c.mode;
    }
}

TEST(KeyMap, ModeKeysRequestTheirModeEverywhere)
{
    // The codes do not rise with the modes: 02000600 asks for 2 and 02000400 for 3.
    const std::pair<std::uint32_t, Mode> cases[] = {
        { 0x02000000, 0 },
        { 0x02000100, 1 },
        { 0x02000600, 2 },
        { 0x02000400, 3 },
        { 0x02001800, 4 },
        { 0x02001C00, 5 },
        { 0x02001200, 6 },
        { 0x02001000, 7 },
        { 0x02006000, 8 },
        { 0x02006400, 9 },
        { 0x02100000, ModeTv },
        { 0x02700000, ModeWinamp },
        { 0x03000000, ModeAnalogClock },
        { 0x03900000, ModeMediaPlayer },
        { 0x03C00000, ModeDigitalClock },
    };
    for (const auto &c : cases) {
        const KeyRow *row = findKeyRow(c.first);
        ASSERT_NE(row, nullptr) << std::hex << c.first;
        // The mode asked for is held by the row, while the action is held by each cell; both have
        // to agree for the key to work from every screen.
        EXPECT_EQ(row->requestedMode, c.second) << std::hex << c.first;
        EXPECT_FALSE(row->repeating) << std::hex << c.first;
        for (Mode mode : { 0, ModeTv, ModeMediaPlayer, ModeWinamp, ModeAnalogClock })
            EXPECT_EQ(keyCellFor(*row, mode).deed.action, KeyAction::RequestMode)
                << std::hex << c.first;
    }
}

TEST(KeyMap, RepeatingKeysAndCodesWithoutARow)
{
    const std::set<std::uint32_t> repeating
        = { 0x02018000, 0x02018400, 0x02720600, 0x02730800, 0x03380000, 0x03380400 };
    std::set<std::uint32_t> codes;
    for (const KeyRow *row = keyRowsBegin(); row != keyRowsEnd(); ++row) {
        // insert() reports false in second for a code already in the set, which catches two rows
        // with the same code.
        EXPECT_TRUE(codes.insert(row->code).second)
            << "twice in the table: " << std::hex << row->code;
        // Compared both ways: a row that repeats without being in the set fails, and so does a
        // listed row that does not repeat.
        EXPECT_EQ(row->repeating, repeating.count(row->code) == 1) << std::hex << row->code;
        // The mask drops the low 8 bits, so 88888803 becomes 88888800 and counts as a panel key.
        const bool panelKey = (row->code & 0xFFFFFF00u) == 0x88888800u;
        EXPECT_EQ(confirmedWithY(row->code), panelKey) << std::hex << row->code;
    }
    // 37 remote codes and 4 panel codes.
    EXPECT_EQ(codes.size(), 41u);
    // Near misses show that the lookup is exact: 88888802 lies between two panel codes and
    // 02730C01 is one above Next.
    for (std::uint32_t code : { 0x88888802u, 0xFFFFFFFFu, 0x02730C01u, 0x00000000u, 0x12345678u })
        EXPECT_EQ(findKeyRow(code), nullptr) << std::hex << code;
}

TEST(KeyMap, LevelStepsStayWithinTheirBounds)
{
    struct Case
    {
        std::uint8_t (*step)(std::uint8_t);
        int from;
        int to;
    };
    // A step is 16 and stops at the ends: 250 + 16 would wrap to 10 in 8 bits and 10 - 16 to 250,
    // but 255 and 0 are expected. The toggle goes to 16 from anything above it, and to 255 from 16
    // or below.
    const Case cases[] = {
        { levelToggled, 17, 16 },
        { levelToggled, 16, 255 },
        { levelToggled, 255, 16 },
        { levelToggled, 0, 255 },
        { levelRaised, 250, 255 },
        { levelRaised, 239, 255 },
        { levelRaised, 0, 16 },
        { levelRaised, 255, 255 },
        { levelLowered, 10, 0 },
        { levelLowered, 16, 0 },
        { levelLowered, 255, 239 },
        { levelLowered, 0, 0 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.step(static_cast<std::uint8_t>(c.from)), c.to) << "from " << c.from;
}

// --- Winamp screen ----------------------------------------------------------------------------

TEST(PlayerScreen, TitleLineIsFortyCharactersBlankFilled)
{
    EXPECT_EQ(playerTitleLine("0123456789"), std::string("0123456789") + std::string(30, ' '));
    const QByteArray sixty(60, 'x');
    EXPECT_EQ(playerTitleLine(sixty), std::string(40, 'x'));
    EXPECT_EQ(playerTitleLine(QByteArray()), std::string(40, ' '));
    // E9 is a single byte and counts as one character: 4 bytes and 36 blanks make 40.
    EXPECT_EQ(playerTitleLine("Caf\xE9"), std::string("Caf\xE9") + std::string(36, ' '));
}

TEST(PlayerScreen, TimesAreCleanedUpAndGiveTheProgress)
{
    struct Case
    {
        const char *name;
        // Position minutes and seconds, then length minutes and seconds.
        PlayerTimes raw;
        std::int32_t status;
        const char *longLine;
        const char *shortLine;
        // Elapsed seconds * 255 / length in seconds, cut to a whole number: 1:05 of 3:12 is 65 *
        // 255 / 192 = 86.
        int progressByte;
    };
    // A bad position falls back to 0:00 and a bad length to 0:01, each on its own. A length of
    // 0:00 is kept and gives progress 0 rather than a division by zero. For the long track, 180 *
    // 255 / 1 = 45900, whose low 8 bits are 76. Status 0 clears the position; 1 and 3 keep it.
    const Case cases[] = {
        { "playing", { 1, 5, 3, 12 }, 1, " 1:05/ 3:12", " 1:05", 86 },
        { "stopped shows 0:00", { 1, 5, 3, 12 }, 0, " 0:00/ 3:12", " 0:00", 0 },
        { "no length", { 0, 30, 0, 0 }, 1, " 0:30/ 0:00", " 0:30", 0 },
        // 100 minutes and more: the length becomes 0:01 and only the low 8 bits travel.
        { "long track", { 3, 0, 100, 0 }, 1, " 3:00/ 0:01", " 3:00", 76 },
        { "length below 0 as 8 bits", { 3, 0, -56, 10 }, 1, " 3:00/ 0:01", " 3:00", 76 },
        { "position out of range", { 100, 5, 3, 12 }, 1, " 0:00/ 3:12", " 0:00", 0 },
        { "seconds out of range", { 1, 60, 3, 61 }, 1, " 0:00/ 0:01", " 0:00", 0 },
        { "long minutes", { 12, 34, 56, 7 }, 3, "12:34/56:07", "12:34", 57 }, // 754 * 255 / 3367
    };
    for (const Case &c : cases) {
        // Cleaning comes first, since both lines and the progress are made from the cleaned times.
        const PlayerTimes t = validPlayerTimes(c.raw, c.status);
        EXPECT_EQ(playerTimeLine(t, true), c.longLine) << c.name;
        EXPECT_EQ(playerTimeLine(t, false), c.shortLine) << c.name;
        EXPECT_EQ(playerProgress(t) & 0xFF, c.progressByte) << c.name;
    }
}

TEST(PlayerScreen, StreamLineAndTimeOfDay)
{
    // Rates have at least two digits, and the bit rate is then filled to three characters, so 5
    // becomes " 05". Two channels read "ST", 0 and 1 read "Mo". With false as the last argument
    // only the bit rate remains.
    EXPECT_EQ(playerStreamLine(128, 44, 2, true), "128KBPS 44KHz ST");
    EXPECT_EQ(playerStreamLine(5, 8, 1, true), " 05KBPS 08KHz Mo");
    EXPECT_EQ(playerStreamLine(0, 0, 0, true), " 00KBPS 00KHz Mo");
    EXPECT_EQ(playerStreamLine(320, 48, 2, false), "320");
    EXPECT_EQ(playerStreamLine(5, 0, 0, false), " 05");
    // The hour is filled with a blank and the minute with a zero, which keeps the text five
    // characters wide.
    EXPECT_EQ(timeOfDayText(9, 5), " 9:05");
    EXPECT_EQ(timeOfDayText(23, 59), "23:59");
    EXPECT_EQ(timeOfDayText(0, 0), " 0:00");
}

} // namespace
