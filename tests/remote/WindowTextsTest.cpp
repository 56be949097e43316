// Which of the loop's window texts are handed over: a status line new only in its position at
// most once a second (the latest one, in the first cycle after its second, even when the position
// then stands still), an unchanged title or line never, any other change at once.
#include "WindowTexts.h"

#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;

const std::string Line1
    = "128 KBPS  44 KHz  2 CH  Pos=0:01.10  Len=3:12  TrkNb=4  Status=1 ir=FFFFFFFF";
const std::string Line1Later
    = "128 KBPS  44 KHz  2 CH  Pos=0:01.40  Len=3:12  TrkNb=4  Status=1 ir=FFFFFFFF";
const std::string Line1Key
    = "128 KBPS  44 KHz  2 CH  Pos=0:01.70  Len=3:12  TrkNb=4  Status=1 ir=02730C00";
const std::string Line1KeyLater
    = "128 KBPS  44 KHz  2 CH  Pos=0:02.00  Len=3:12  TrkNb=4  Status=1 ir=02730C00";

std::string replaced(std::string line, const std::string &from, const std::string &to)
{
    return line.replace(line.find(from), from.size(), to);
}

TEST(WindowTexts, OnlyAPositionOfItsOwnIsHeldBack)
{
    const struct
    {
        std::string handed;
        std::string next;
        bool onlyPosition;
    } rows[] = {
        { Line1, Line1Later, true }, { Line1, Line1, false },
        { Line1Later, Line1Key, false }, // a key's code
        { Line1, replaced(Line1Later, "Status=1", "Status=3"), false },
        { Line1, replaced(Line1Later, "TrkNb=4", "TrkNb=5"), false },
        { "vlc: " + Line1, "mpv: " + Line1Later, false }, // another player followed
        { "vlc: " + Line1, "vlc: " + Line1Later, true },
        { "Time", "Time2", false }, // no position at all
        { Line1, replaced(Line1, "Pos=0:01.10", "Pos="), true }, // the position gone
    };
    for (const auto &row : rows)
        EXPECT_EQ(onlyPositionDiffers(row.handed, row.next), row.onlyPosition)
            << row.handed << " -> " << row.next;
}

// One cycle every 200 ms, as the loop runs by default.
TEST(WindowTexts, ThePositionOnceASecondEverythingElseAtOnce)
{
    WindowTexts texts;
    const WindowTexts::Clock::time_point t0 {};
    EXPECT_TRUE(texts.takeTitle("")) << "the first title, even an empty one";
    EXPECT_FALSE(texts.takeTitle(""));
    EXPECT_TRUE(texts.takeTitle("Artiste - Titre")) << "a new title at once";
    EXPECT_FALSE(texts.takeTitle("Artiste - Titre"));

    EXPECT_TRUE(texts.takeStatus(Line1, t0)) << "the first line";
    EXPECT_FALSE(texts.takeStatus(Line1, t0 + 200ms)) << "an unchanged line";
    EXPECT_FALSE(texts.takeStatus(Line1Later, t0 + 400ms)) << "a new position is held back";
    EXPECT_TRUE(texts.takeStatus(Line1Key, t0 + 600ms)) << "a key's code in the same cycle";
    EXPECT_FALSE(texts.takeStatus(Line1KeyLater, t0 + 800ms));
    // The position stands still from here on (a paused player): the held-back one still goes out
    // once its second is up, and then nothing more.
    EXPECT_FALSE(texts.takeStatus(Line1KeyLater, t0 + 1400ms));
    EXPECT_TRUE(texts.takeStatus(Line1KeyLater, t0 + 1600ms));
    EXPECT_FALSE(texts.takeStatus(Line1KeyLater, t0 + 3000ms));
}

// A playing track: one line a second out of five cycles, each the latest position.
TEST(WindowTexts, APlayingTrackIsHandedOverOnceASecond)
{
    WindowTexts texts;
    const WindowTexts::Clock::time_point t0 {};
    int handed = 0;
    for (int cycle = 0; cycle <= 50; ++cycle) {
        const std::string line
            = replaced(Line1, "Pos=0:01.10", "Pos=0:" + std::to_string(10 + cycle * 2) + ".00");
        handed += texts.takeStatus(line, t0 + cycle * 200ms) ? 1 : 0;
    }
    EXPECT_EQ(handed, 11) << "the first line and one each second of the ten";
}
} // namespace
