// The key samples between cycles: the real loop against the emulator with the application's
// period of 400 ms (or a shorter one), sampling on or off. A tap shorter than the pause acts once;
// a held repeating key keeps its once-per-period rate, breaks in its report included; a held
// non-repeating key acts once; whatever the unit reports, the wait for silence ends after 10 s; a
// silent unit is not sampled twice in one pause; with sampling off the key is read once per cycle;
// after KeyIdleMs without a key the reads slow to 16 a second, and a 65 ms tap still acts.
#include "LoopRig.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t NextKey = 0x02730C00;
constexpr std::uint32_t VolumeUpKey = 0x02018000;
constexpr int Period = 400;
constexpr int SampleMs = 31;

std::size_t winampCommands(const LoopRig &rig, WindowHandle w, std::uintptr_t command)
{
    std::size_t count = 0;
    for (const auto &m : rig.windows.messagesTo(w))
        count += m.message == WM_COMMAND_MESSAGE && m.wParam == command;
    return count;
}

std::size_t volumeSteps(const LoopRig &rig, WindowHandle w)
{
    std::size_t count = 0;
    for (const auto &m : rig.windows.messagesTo(w))
        count
            += m.message == WM_USER_MESSAGE && m.lParam == 122 && m.wParam != std::uintptr_t(-666);
    return count;
}

// The lengths of the runs of 'i' frames between two other frames, from index from on.
std::vector<int> keyReadRuns(const LoopRig &rig, std::size_t from)
{
    std::vector<int> runs;
    int run = 0;
    const auto frames = rig.frames();
    for (std::size_t i = from; i < frames.size(); ++i) {
        if (frames[i].opcode == 'i') {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    return runs;
}

struct Sampling
{
    explicit Sampling(int sampleMs, int periodMs = Period, int keyIdleMs = 0)
    {
        winamp = rig.openWinamp();
        rig.attach();
        rig.start(periodMs, sampleMs, keyIdleMs);
    }
    LoopRig rig;
    WindowHandle winamp = 0;
};

// Taps of 150 ms, each at another moment of the 400 ms pause: every one acts, once.
TEST(KeySampling, TapsShorterThanThePauseActOnceEach)
{
    Sampling s(SampleMs);
    ASSERT_TRUE(s.rig.waitForPolls(1));
    const std::chrono::milliseconds phases[] = { 0ms, 90ms, 170ms, 260ms, 330ms };
    std::size_t expected = 0;
    for (const auto phase : phases) {
        std::this_thread::sleep_for(phase);
        s.rig.unit.pressKey(NextKey);
        std::this_thread::sleep_for(150ms);
        s.rig.unit.releaseKey();
        ++expected;
        ASSERT_TRUE(
            s.rig.waitUntil([&] { return winampCommands(s.rig, s.winamp, 40048) >= expected; }, 5s))
            << "the tap after " << phase.count() << " ms was lost";
        std::this_thread::sleep_for(600ms); // the wait for silence, and the next cycle
        EXPECT_EQ(winampCommands(s.rig, s.winamp, 40048), expected)
            << "the tap after " << phase.count() << " ms acted twice";
    }
}

// Held for about six periods: the volume steps once per cycle, not once per sample.
TEST(KeySampling, HeldRepeatingKeyStepsOncePerPeriod)
{
    Sampling s(10, 100);
    ASSERT_TRUE(s.rig.waitForPolls(1));
    const auto pressed = Clock::now();
    s.rig.unit.pressKey(VolumeUpKey);
    std::this_thread::sleep_for(600ms);
    s.rig.unit.releaseKey();
    const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed);
    s.rig.stopAndWait();
    const std::size_t steps = volumeSteps(s.rig, s.winamp);
    EXPECT_GE(steps, 2u);
    EXPECT_LE(steps, static_cast<std::size_t>(held.count() / 100 + 2))
        << "held " << held.count() << " ms";
}

// Held for about five periods: Next acts once, and the loop waits for the release.
TEST(KeySampling, HeldNonRepeatingKeyActsOnce)
{
    Sampling s(SampleMs);
    ASSERT_TRUE(s.rig.waitForPolls(1));
    s.rig.unit.pressKey(NextKey);
    std::this_thread::sleep_for(2s);
    s.rig.unit.releaseKey();
    ASSERT_TRUE(s.rig.waitForPolls(14));
    s.rig.stopAndWait();
    EXPECT_EQ(winampCommands(s.rig, s.winamp, 40048), 1u);
}

// Off: one key read between two cycles' paintings; on: several in each pause.
TEST(KeySampling, OffReadsTheKeyOncePerCycleOnReadsItInThePause)
{
    for (const int sampleMs : { 0, 10 }) {
        Sampling s(sampleMs, 150);
        ASSERT_TRUE(s.rig.waitForPolls(1));
        const std::size_t from = s.rig.frames().size();
        ASSERT_TRUE(s.rig.waitUntil([&] { return keyReadRuns(s.rig, from).size() >= 5; }));
        s.rig.stopAndWait();
        const std::vector<int> runs = keyReadRuns(s.rig, from);
        for (std::size_t i = 1; i < runs.size(); ++i) {
            if (sampleMs == 0)
                EXPECT_EQ(runs[i], 1) << "sampling off, cycle " << i;
            else
                EXPECT_GT(runs[i], 2) << "sampling every 10 ms of a 150 ms pause, cycle " << i;
        }
    }
}

// The unit answers nothing from the start: the first pause (1 s) holds one sample, not one every
// 10 ms after each time-out.
TEST(KeySampling, SilentUnitIsSampledOncePerPause)
{
    LoopRig rig;
    rig.openWinamp();
    rig.attach();
    rig.unit.setSilent(true);
    const auto started = Clock::now();
    rig.start(1000, 10);
    std::this_thread::sleep_for(800ms);
    std::size_t early = 0;
    for (const auto &frame : rig.frames())
        early += frame.opcode == 'i' && frame.time - started < 800ms;
    rig.unit.setSilent(false);
    rig.stopAndWait();
    EXPECT_EQ(early, 1u);
}

// The median time between the starts of two key reads in a row (no other frame between them)
// whose second began within [from, to).
std::chrono::milliseconds medianReadGap(
    const LoopRig &rig, Clock::time_point from, Clock::time_point to)
{
    std::vector<Clock::duration> gaps;
    const auto frames = rig.frames();
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].opcode == 'i' && frames[i - 1].opcode == 'i' && frames[i].started >= from
            && frames[i].started < to)
            gaps.push_back(frames[i].started - frames[i - 1].started);
    }
    if (gaps.empty())
        return std::chrono::milliseconds::max();
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    return std::chrono::duration_cast<std::chrono::milliseconds>(gaps[gaps.size() / 2]);
}

// With KeyIdleMs at 800: the full rate at first, every 62 ms once 800 ms have passed without a
// code, and the full rate again from the first code on (one no row of the table knows, so that
// nothing but the reads changes).
TEST(KeyIdle, TheSamplesSlowAfterTheIdleTimeAndTheFirstCodeBringsTheFullRateBack)
{
    Sampling s(SampleMs, Period, 800);
    const auto started = Clock::now();
    ASSERT_TRUE(s.rig.waitForPolls(1));
    std::this_thread::sleep_until(started + 2500ms);
    const std::size_t before = s.rig.frames().size();
    s.rig.unit.pressKey(0x12345678);
    std::this_thread::sleep_for(100ms);
    s.rig.unit.releaseKey();
    const std::size_t keyed = s.rig.keyFrame(0x12345678, before);
    ASSERT_NE(keyed, std::string::npos);
    const auto firstCode = s.rig.frames().at(keyed).started;
    std::this_thread::sleep_until(firstCode + 700ms);
    s.rig.stopAndWait();

    const auto early = medianReadGap(s.rig, started, started + 700ms);
    const auto idle = medianReadGap(s.rig, started + 1000ms, started + 2500ms);
    const auto again = medianReadGap(s.rig, firstCode + 1ms, firstCode + 700ms);
    EXPECT_LE(early.count(), 45) << "the full rate before the idle time";
    EXPECT_GE(idle.count(), 55) << "16 reads a second once idle";
    EXPECT_LE(idle.count(), 80) << "16 reads a second once idle";
    EXPECT_LE(again.count(), 45) << "the full rate from the first code on";
}

// After the idle time a tap of 65 ms, at a moment drawn at random, acts once, each time.
TEST(KeyIdle, ATapOf65MsAfterTheIdleTimeActsOnce)
{
    constexpr int IdleMs = 300;
    Sampling s(SampleMs, Period, IdleMs);
    ASSERT_TRUE(s.rig.waitForPolls(1));
    const unsigned seed = std::random_device {}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> phase(0, Period);
    for (std::size_t tap = 1; tap <= 4; ++tap) {
        // The wait for silence of the last tap, then the idle time, then a moment of a cycle.
        std::this_thread::sleep_for(std::chrono::milliseconds(300 + IdleMs + phase(random)));
        s.rig.unit.pressKey(NextKey);
        std::this_thread::sleep_for(65ms);
        s.rig.unit.releaseKey();
        ASSERT_TRUE(
            s.rig.waitUntil([&] { return winampCommands(s.rig, s.winamp, 40048) >= tap; }, 5s))
            << "tap " << tap << " was lost";
    }
    std::this_thread::sleep_for(600ms);
    s.rig.stopAndWait();
    EXPECT_EQ(winampCommands(s.rig, s.winamp, 40048), 4u) << "a tap acted twice";
}

std::size_t occurrences(const std::string &text, const std::string &what)
{
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// A feeder of the unit's key source on a thread of its own, for the length of the test case.
class KeyFeed
{
public:
    KeyFeed(LoopRig &rig, std::function<void(LoopRig &, const std::atomic<bool> &)> feed)
        : m_thread([this, &rig, feed] { feed(rig, m_stop); })
    {
    }
    ~KeyFeed() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

// Next held with a break of 30 ms after every 140 ms of report: one press.
void nextWithBreaks(LoopRig &rig, const std::atomic<bool> &stop)
{
    while (!stop) {
        rig.unit.pressKey(NextKey);
        std::this_thread::sleep_for(140ms);
        rig.unit.releaseKey();
        std::this_thread::sleep_for(30ms);
    }
}

// A different code at every poll (Next and Previous among them), never a poll without one.
void newCodeEveryPoll(LoopRig &rig, const std::atomic<bool> &stop)
{
    const std::uint32_t codes[] = { NextKey, 0x027C0000, 0x12345678, 0x02730200 };
    std::size_t i = 0;
    rig.unit.pressKey(codes[0]);
    std::uint64_t polls = rig.unit.keyPollCount();
    while (!stop) {
        if (rig.unit.keyPollCount() != polls) {
            polls = rig.unit.keyPollCount();
            rig.unit.pressKey(codes[++i % std::size(codes)]);
        }
        std::this_thread::yield();
    }
}

struct EndlessReport
{
    const char *name;
    void (*feed)(LoopRig &, const std::atomic<bool> &);
    const char *notice;
};

// The wait for silence lasts 10 s at most whatever the unit reports: the loop then says so once,
// paints again within 11 s of the press, acts on nothing more until the remote has been silent
// for the quiet time, and a press after that acts.
TEST(StuckKey, TheWaitForSilenceEndsAfterTenSecondsWhateverTheUnitReports)
{
    const EndlessReport cases[] = {
        { "Next held with short breaks", nextWithBreaks, "pelox: key 02730C00 held for 10 s" },
        { "a new code at every poll", newCodeEveryPoll,
            "pelox: the unit kept reporting key codes for 10 s after key 02730C00" },
    };
    for (const EndlessReport &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        ASSERT_FALSE(folder.path().empty());
        StderrCapture errors(folder.file("stderr.txt"));
        Sampling s(SampleMs, 100);
        ASSERT_TRUE(s.rig.waitForPolls(1));
        const std::size_t from = s.rig.frames().size();
        const auto pressed = Clock::now();
        KeyFeed feed(s.rig, c.feed);
        ASSERT_TRUE(s.rig.waitUntil([&] { return winampCommands(s.rig, s.winamp, 40048) == 1; }));
        ASSERT_TRUE(
            s.rig.waitUntil([&] { return errors.text().find(c.notice) != std::string::npos; }, 30s))
            << errors.text();
        EXPECT_GE(Clock::now() - pressed, 9500ms);
        // The cycles go on while the report does: the time line is painted again.
        ASSERT_TRUE(s.rig.waitForFrame("T0,2,0| 1:05", s.rig.keyFrame(NextKey, from) + 1));
        EXPECT_LT(Clock::now() - pressed, 11s);
        // The report goes on to 15 s at least.
        std::this_thread::sleep_until(pressed + 15s);
        feed.stop();
        s.rig.unit.releaseKey();
        EXPECT_EQ(winampCommands(s.rig, s.winamp, 40048), 1u) << "ignored while it lasts";
        EXPECT_EQ(winampCommands(s.rig, s.winamp, 40044), 0u) << "ignored while it lasts";

        ASSERT_TRUE(s.rig.waitForPolls(12));
        s.rig.unit.pressKey(NextKey);
        std::this_thread::sleep_for(150ms);
        s.rig.unit.releaseKey();
        EXPECT_TRUE(s.rig.waitUntil([&] { return winampCommands(s.rig, s.winamp, 40048) == 2; }))
            << "a press after the silence acts";
        s.rig.stopAndWait();
        EXPECT_EQ(occurrences(errors.text(), c.notice), 1u) << errors.text();
    }
}

// Volume up held for 2.4 s with a break of 30 ms after every 140 ms of report: the loop's period
// is 400 ms, so about six steps (at most one a period and one for the press), not one a break.
TEST(KeySampling, HeldRepeatingKeyWithBreaksStepsOncePerPeriod)
{
    Sampling s(SampleMs);
    ASSERT_TRUE(s.rig.waitForPolls(1));
    const auto pressed = Clock::now();
    while (Clock::now() - pressed < 2400ms) {
        s.rig.unit.pressKey(VolumeUpKey);
        std::this_thread::sleep_for(140ms);
        s.rig.unit.releaseKey();
        std::this_thread::sleep_for(30ms);
    }
    const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed);
    ASSERT_TRUE(s.rig.waitForPolls(3));
    s.rig.stopAndWait();
    const std::size_t steps = volumeSteps(s.rig, s.winamp);
    EXPECT_GE(steps, 4u);
    EXPECT_LE(steps, static_cast<std::size_t>(held.count() / Period + 2))
        << "held " << held.count() << " ms";
}

// While the unit is unplugged the window's texts keep coming, once per period, and follow Winamp.
TEST(LostLine, WindowTextsFollowWinampWhileThePortIsRetried)
{
    TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string linkPath = folder.file("unit");
    LoopRig rig(linkPath);
    int lost = 0;
    std::mutex lock;
    QObject::connect(
        rig.thread.get(), &RemoteThread::lineLost, [&](const QString &, const QString &) {
            std::lock_guard<std::mutex> hold(lock);
            ++lost;
        });
    const WindowHandle winamp = rig.openWinamp();
    rig.attach();
    rig.start(100, 0);
    ASSERT_TRUE(rig.waitForPolls(2));
    {
        StderrCapture quiet(folder.file("stderr.txt"));
        rig.link.stop();
        ASSERT_TRUE(rig.waitUntil([&] {
            std::lock_guard<std::mutex> hold(lock);
            return lost == 1;
        }));
        const int before = rig.log.statuses().size();
        rig.windows.setText(winamp, "5. Other - Song - Winamp");
        EXPECT_TRUE(rig.waitUntil([&] { return rig.log.titles().last() == "Other - Song"; }, 5s))
            << rig.log.titles().last().toStdString();
        EXPECT_TRUE(rig.waitUntil([&] { return rig.log.statuses().size() >= before + 5; }, 5s));
        rig.stopAndWait();
    }
}

} // namespace
