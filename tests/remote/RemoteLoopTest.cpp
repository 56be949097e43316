// The real RemoteThread against the display unit emulator over a pseudo-terminal, with fake
// program windows: the first cycles of the Winamp screen, the modes and their entry, the window
// texts, and Winamp being absent.
#include "LoopRig.h"

#include "Pictures.h"

#include <gtest/gtest.h>

namespace {

// The end text, Latin-1 as the unit receives it.
const std::string Goodbye = "T1,1,25|Pelox arr\xEAt\xE9";
const std::string Greeting = "T0,2,34|Au revoir";

const std::string Title = "T0,0,0|Artist - Title" + std::string(26, ' ');

TEST(RemoteLoop, FirstCycleClearsAndPaintsTheWholeScreenThenOnlyWhatChanges)
{
    LoopRig rig;
    rig.openWinamp();
    rig.attach();
    rig.start();
    ASSERT_TRUE(rig.waitForPolls(3));
    rig.stopAndWait();

    const std::vector<std::string> expected = { "C", // attachPort
        "i", "C", "Y", "F255", Title, "T0,2,0| 1:05/ 3:12", "y86,2,70", "T2,2,92|10:08",
        "b127,3,99", "T0,3,0|128KBPS 44KHz ST", "i", "T0,2,0| 1:05", "y86,2,70", "T2,2,92|10:08",
        "b127,3,99", "T0,3,0|128", "i", "T0,2,0| 1:05" };
    EXPECT_EQ(slice(rig.described(), 0, expected.size()), expected);
    EXPECT_EQ(rig.thread->shownTrack(), 4);
}

// Winamp answers each query synchronously, so the order of the questions is part of what the loop
// does: per cycle the window search, then one snapshot of Winamp (its text, the stream figures,
// position, length, playlist position and status, then its volume), which the status line and the
// player screen both use.
TEST(RemoteLoop, EachCycleAsksTheProgramsInItsOrder)
{
    LoopRig rig;
    const WindowHandle winamp = rig.openWinamp();
    rig.attach();
    rig.windows.clearSearches(); // the thread's constructor has looked for the programs already
    rig.start();
    ASSERT_TRUE(rig.waitForPolls(3));
    rig.stopAndWait();

    using Query = std::pair<std::uintptr_t, std::intptr_t>; // (wParam, lParam) of WM_USER
    const Query sampleRate { 0, 126 }, bitRate { 1, 126 }, channels { 2, 126 }, position { 0, 105 },
        length { 1, 105 }, playlist { 0, 125 }, status { 0, 104 },
        volume { std::uintptr_t(-666), 122 };
    const std::vector<Query> snapshot
        = { sampleRate, bitRate, channels, position, length, playlist, status, volume };
    // The thread's construction found Winamp and asked it for its volume, once.
    std::vector<Query> expected = { volume };
    for (int n = 0; n < 2; ++n)
        expected.insert(expected.end(), snapshot.begin(), snapshot.end());
    std::vector<Query> asked;
    for (const auto &m : rig.windows.messagesTo(winamp))
        if (m.message == WM_USER_MESSAGE)
            asked.emplace_back(m.wParam, m.lParam);
    ASSERT_GE(asked.size(), expected.size());
    EXPECT_EQ(std::vector<Query>(asked.begin(), asked.begin() + expected.size()), expected);

    // Each cycle looks for Winamp, the Media Player and the TV viewer, once each.
    std::vector<std::string> searched;
    for (const auto &search : rig.windows.searches())
        searched.push_back(search.hasClassName ? search.className : "title " + search.title);
    const std::vector<std::string> cycle
        = { "Winamp v1.x", "Winamp v2.x", "WMPlayerApp", "K!TV XP" };
    std::vector<std::string> expectedSearches;
    for (int n = 0; n < 2; ++n)
        expectedSearches.insert(expectedSearches.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(slice(searched, 0, expectedSearches.size()), expectedSearches);
}

TEST(RemoteLoop, LostTimeLineKeepsTheTrackUnshownAndTheTitleUsesTenAttempts)
{
    LoopRig rig;
    rig.openWinamp();
    rig.attach();
    // Frames from the next one on: i, C, Y, F, then ten title attempts and seven time line
    // attempts go unanswered; everything after is answered.
    std::set<std::uint64_t> answered = { 1, 2, 3, 4 };
    for (std::uint64_t n = 22; n < 2000; ++n)
        answered.insert(n);
    rig.unit.acknowledgeOnly(answered);
    rig.start();
    ASSERT_TRUE(rig.waitForPolls(3));
    rig.stopAndWait();

    std::vector<std::string> expected = { "C", "i", "C", "Y", "F255" };
    expected.insert(expected.end(), 10, Title);
    expected.insert(expected.end(), 7, "T0,2,0| 1:05/ 3:12");
    const std::vector<std::string> rest
        = { "y86,2,70", "T2,2,92|10:08", "b127,3,99", "T0,3,0|128KBPS 44KHz ST",
              // The track was not taken as shown: the next cycle paints it in full again.
              "i", Title, "T0,2,0| 1:05/ 3:12", "y86,2,70", "T2,2,92|10:08", "b127,3,99",
              "T0,3,0|128KBPS 44KHz ST", "i", "T0,2,0| 1:05" };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(slice(rig.described(), 0, expected.size()), expected);
    EXPECT_EQ(rig.thread->shownTrack(), 4);
}

TEST(RemoteLoop, WinampAbsentShowsTheErrorEveryCycleUntilItComesBack)
{
    LoopRig rig;
    rig.attach();
    rig.start();
    ASSERT_TRUE(rig.waitForPolls(3));

    const std::vector<std::string> expected = { "C", "i", "C", "Y", "F255",
        "T0,0,0|" + std::string(40, ' '), "T0,2,0| 0:00/ 0:00", "y0,2,70", "T2,2,92|10:08",
        "b127,3,99", "T0,3,0| 00KBPS 00KHz Mo", "T1,0,0|Winamp Erreur  ", "i", "T0,2,0| 0:00",
        "y0,2,70", "T2,2,92|10:08", "b127,3,99", "T0,3,0| 00", "T1,0,0|Winamp Erreur  " };
    EXPECT_EQ(slice(rig.described(), 0, expected.size()), expected);
    ASSERT_FALSE(rig.log.statuses().isEmpty());
    EXPECT_EQ(rig.log.statuses().first().toStdString(),
        "0 KBPS  0 KHz  0 CH  Pos=  Len=  TrkNb=1  Status=0 ir=FFFFFFFF");
    EXPECT_EQ(rig.log.titles().first().toStdString(), "");

    // Winamp starts: the next cycle finds it and paints its track in full, without the error.
    const std::size_t before = rig.frames().size();
    rig.openWinamp();
    ASSERT_TRUE(rig.waitForFrame(Title, before));
    ASSERT_TRUE(rig.waitForPolls(2));
    rig.stopAndWait();
    const auto after = rig.described(findFrom(rig.described(), Title, before));
    EXPECT_EQ(countOf(after, "T1,0,0|Winamp Erreur  "), 0u);
    EXPECT_EQ(rig.log.titles().last().toStdString(), "Artist - Title");
}

// The error text covers the title row. A Winamp that goes away and comes back on the playlist
// position the absent window also yields (track 1) must still get its title written again.
TEST(RemoteLoop, WinampBackOnTheSameTrackGetsItsTitleWrittenOverTheError)
{
    WinampTrack first;
    first.windowText = "1. Artist - Title - Winamp";
    first.playlistIndex = 0;
    LoopRig rig;
    WindowHandle winamp = rig.openWinamp(first);
    rig.attach();
    rig.start();
    ASSERT_TRUE(rig.waitForFrame(Title));
    ASSERT_TRUE(rig.waitForPolls(2));

    rig.windows.removeWindow(winamp);
    const std::size_t gone = rig.frames().size();
    const std::string error = "T1,0,0|Winamp Erreur  ";
    ASSERT_TRUE(rig.waitForFrame(error, gone));
    ASSERT_TRUE(rig.waitForPolls(2)); // a few cycles with the error standing

    const std::size_t back = rig.frames().size();
    winamp = rig.openWinamp(first);
    ASSERT_TRUE(rig.waitForFrame(Title, back)) << "the title never came back";
    ASSERT_TRUE(rig.waitForPolls(2));
    rig.stopAndWait();

    // Once found again: the whole screen in its long forms, and no more error text after it.
    const auto described = rig.described();
    const std::size_t title = findFrom(described, Title, back);
    EXPECT_EQ(slice(described, title, 6),
        (std::vector<std::string> { Title, "T0,2,0| 1:05/ 3:12", "y86,2,70", "T2,2,92|10:08",
            "b127,3,99", "T0,3,0|128KBPS 44KHz ST" }));
    EXPECT_EQ(countOf(slice(described, title, described.size()), error), 0u);
    EXPECT_EQ(rig.thread->shownTrack(), 1);
}

TEST(RemoteLoop, StatusLineFollowsWinampAndKeepsTheLastKey)
{
    LoopRig rig;
    const WindowHandle winamp = rig.openWinamp();
    rig.attach();
    rig.start();
    ASSERT_TRUE(rig.waitForPolls(2));
    ASSERT_TRUE(rig.waitUntil([&] { return !rig.log.statuses().isEmpty(); }));
    EXPECT_EQ(rig.log.statuses().first().toStdString(),
        "128 KBPS  44 KHz  2 CH  Pos=1:05.30  Len=3:12  TrkNb=4  Status=1 ir=FFFFFFFF");
    EXPECT_EQ(rig.log.titles().first().toStdString(), "Artist - Title");

    ASSERT_NE(rig.pressOnce(0x02730C00), std::string::npos);
    ASSERT_NE(rig.pressOnce(0x03000000), std::string::npos); // analog clock: labels still follow
    rig.windows.setAnswer(winamp, WM_USER_MESSAGE, 1, 126, 320);
    rig.windows.setAnswer(winamp, WM_USER_MESSAGE, 0, 104, 7);
    const std::string later
        = "320 KBPS  44 KHz  2 CH  Pos=1:05.30  Len=3:12  TrkNb=4  Status=7 ir=03000000";
    EXPECT_TRUE(rig.waitUntil([&] { return rig.log.lastStatus().toStdString() == later; }))
        << rig.log.lastStatus().toStdString();
    rig.stopAndWait();

    // A text is handed over only when it changed, and the key shows until another one arrives.
    const QStringList statuses = rig.log.statuses();
    const QStringList titles = rig.log.titles();
    for (const QStringList *texts : { &statuses, &titles })
        for (qsizetype i = 1; i < texts->size(); ++i)
            EXPECT_NE(texts->at(i), texts->at(i - 1)) << "handed over twice: " << i;
    const int firstNext = statuses.indexOf(
        "128 KBPS  44 KHz  2 CH  Pos=1:05.30  Len=3:12  TrkNb=4  Status=1 ir=02730C00");
    ASSERT_GE(firstNext, 0);
    for (qsizetype i = firstNext; i < statuses.size(); ++i)
        EXPECT_FALSE(statuses.at(i).endsWith(QLatin1String("ir=FFFFFFFF")))
            << statuses.at(i).toStdString();
}

TEST(RemoteLoop, DigitKeyGivesOneBlankCycleThenTheWinampScreenInFull)
{
    LoopRig rig;
    rig.openWinamp();
    rig.attach();
    rig.start();
    ASSERT_NE(rig.pressOnce(0x03000000), std::string::npos);
    ASSERT_TRUE(rig.waitForFrame("c15,106,15"));
    const std::size_t digit = rig.pressOnce(0x02001800); // digit 4
    ASSERT_NE(digit, std::string::npos);
    rig.stopAndWait();

    const auto d = rig.described();
    const std::size_t clear = findFrom(d, "C", digit);
    ASSERT_NE(clear, std::string::npos);
    const std::vector<std::string> expected
        = { "i", "C", "Y", "F255", "i", "C", "Y", "F255", Title };
    EXPECT_EQ(slice(d, clear - 1, expected.size()), expected);
    // The analog clock does not come back by itself.
    EXPECT_EQ(findFrom(d, "c15,106,15", clear), std::string::npos);
}

// Each picture mode sends its own picture once on entry and then writes "Err. " in every cycle
// while its own program is missing; the other program runs, so a mix-up of the two shows.
TEST(RemoteLoop, PictureModesShowTheirPictureOnceAndTheErrorWhileTheirProgramIsAbsent)
{
    struct Case
    {
        const char *name;
        std::uint32_t modeKey;
        const std::uint8_t *picture;
        const char *otherProgramClass;
    };
    const Case cases[] = {
        { "TV viewer", 0x02100000, tvPicture, "WMPlayerApp" },
        { "Media Player", 0x03900000, mediaPlayerPicture, "K!TV XP" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopRig rig;
        rig.openWinamp();
        rig.windows.addWindow(c.otherProgramClass, "the other program");
        rig.attach();
        rig.start();
        const std::size_t key = rig.pressOnce(c.modeKey);
        ASSERT_NE(key, std::string::npos);
        ASSERT_TRUE(rig.waitForPolls(3));
        // The picture is on the LCD (until the end of the loop clears it) except where "Err. "
        // (font 1, text row 3, columns 30-59) stands.
        int checked = 0;
        for (int k = 0; k < 8; ++k) {
            const int band = k % 4;
            const int half = k / 4;
            for (int x = 0; x < 61; ++x) {
                for (int b = 0; b < 8; ++b) {
                    const int column = 61 * half + x;
                    const int row = 8 * band + b;
                    if (band == 3 && column >= 30 && column < 60)
                        continue;
                    const bool set = (c.picture[61 * k + x] >> b) & 1;
                    EXPECT_EQ(rig.unit.dot(column, row), set) << column << "," << row;
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 3000);
        rig.stopAndWait();

        const auto d = rig.described();
        const std::size_t picture = findFrom(d, "P0", key);
        ASSERT_NE(picture, std::string::npos);
        const std::size_t clear = picture - 3;
        const std::vector<std::string> expected = { "C", "Y", "F255", "P0", "P2", "P4", "P6", "P1",
            "P3", "P5", "P7", "T1,3,30|Err. ", "i", "T1,3,30|Err. ", "i", "T1,3,30|Err. " };
        EXPECT_EQ(slice(d, clear, expected.size()), expected);
        EXPECT_EQ(countOf(d, "P0"), 1u);
    }
}

TEST(RemoteLoop, RequestForTheCurrentModeChangesNothing)
{
    LoopRig rig;
    rig.openWinamp();
    rig.attach();
    rig.start();
    ASSERT_TRUE(rig.waitForPolls(2));
    const std::size_t key = rig.pressOnce(0x02700000);
    ASSERT_NE(key, std::string::npos);
    rig.stopAndWait();

    const auto d = rig.described();
    EXPECT_EQ(countOf(d, "C"), 3u); // attachPort, the first cycle and the end
    EXPECT_EQ(countOf(d, "Y"), 1u);
    EXPECT_EQ(countOf(d, Title), 1u);
    EXPECT_NE(findFrom(d, "T0,2,0| 1:05", key), std::string::npos);
}

TEST(RemoteLoop, StopBeforeTheFirstCycleRunsNone)
{
    LoopRig rig;
    rig.openWinamp();
    rig.attach();
    rig.thread->stop();
    rig.start();
    rig.stopAndWait();
    EXPECT_TRUE(rig.thread->isFinished());
    EXPECT_EQ(rig.described(), (std::vector<std::string> { "C", "C", Goodbye, Greeting }));
    EXPECT_TRUE(rig.log.statuses().isEmpty());
}

// Without an attached port there is no unit: the worker ends at once, touching nothing.
TEST(RemoteLoop, WorkerStartedWithoutAPortEndsAtOnce)
{
    LoopRig rig;
    rig.openWinamp();
    rig.start();
    ASSERT_TRUE(rig.thread->wait(QDeadlineTimer(10000)));
    EXPECT_TRUE(rig.frames().empty());
    EXPECT_TRUE(rig.windows.messages().empty());
    EXPECT_TRUE(rig.log.statuses().isEmpty());
}

TEST(RemoteLoop, StopDuringTheWaitForSilenceEndsAfterTheRestOfTheCycle)
{
    LoopRig rig;
    rig.openWinamp();
    rig.attach();
    rig.start(150); // long enough that the stop lands inside the cycle of the key
    ASSERT_TRUE(rig.waitForPolls(2));
    const std::size_t from = rig.frames().size();
    rig.unit.holdKey(0x02730C00, 40);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.keyFrame(0x02730C00, from) != std::string::npos; }));
    rig.thread->stop();
    ASSERT_TRUE(rig.thread->wait(QDeadlineTimer(10000)));

    const auto frames = rig.frames();
    std::size_t i = rig.keyFrame(0x02730C00, from);
    int held = 0;
    for (; i < frames.size() && LoopRig::reportedKey(frames[i]) == 0x02730C00u; ++i)
        ++held;
    EXPECT_EQ(held, 40);
    const auto lastHeld = frames[i - 1].time;
    for (; i < frames.size() && frames[i].opcode == 'i'; ++i)
        EXPECT_EQ(LoopRig::reportedKey(frames[i]), EmulatedUnit::NoKey);
    // The wait for silence: the quiet time after the last code (the frames' times a little short
    // of the loop's).
    EXPECT_GE(frames[i - 1].time - lastHeld, std::chrono::milliseconds(140));
    // The cycle is painted to its end, and no other cycle begins: the goodbye follows.
    EXPECT_EQ(rig.described(i),
        (std::vector<std::string> { "T0,2,0| 1:05", "y86,2,70", "T2,2,92|10:08", "b127,3,99",
            "T0,3,0|128", "C", Goodbye, Greeting }));
}

// A normal end clears the LCD and leaves the end text, after the last cycle's frames; a loop that
// ends while the line is lost sends nothing more.
TEST(RemoteLoop, TheEndClearsTheLcdAndLeavesTheEndText)
{
    LoopRig rig;
    rig.openWinamp();
    rig.attach();
    rig.start();
    ASSERT_TRUE(rig.waitForFrame("T0,3,0|128"));
    rig.stopAndWait();
    const auto d = rig.described();
    ASSERT_GE(d.size(), 3u);
    EXPECT_EQ(slice(d, d.size() - 3, 3), (std::vector<std::string> { "C", Goodbye, Greeting }));
    EXPECT_EQ(countOf(d, Goodbye), 1u);
}

TEST(RemoteLoop, PeriodZeroBecomesTwoHundredMilliseconds)
{
    LoopRig rig;
    rig.openWinamp();
    rig.attach();
    rig.start(0);
    ASSERT_TRUE(rig.waitForPolls(2));
    rig.stopAndWait();
    EXPECT_EQ(rig.thread->period(), 200);
    const auto f = rig.frames();
    std::vector<EmulatedUnit::Clock::time_point> polls;
    for (const auto &frame : f)
        if (frame.opcode == 'i')
            polls.push_back(frame.time);
    ASSERT_GE(polls.size(), 2u);
    // A lower bound only: the sleep is at least the period.
    EXPECT_GE(polls[1] - polls[0], std::chrono::milliseconds(190));
}

} // namespace
