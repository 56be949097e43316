// The key samples between cycles: the real loop against the emulator with the application's
// period of 400 ms (or a shorter one), sampling on or off. A tap shorter than the pause acts once;
// a held repeating key keeps its once-per-period rate; a held non-repeating key acts once; a code
// held without a break for 10 s no longer holds the loop; a silent unit is not sampled twice in
// one pause; with sampling off the key is read once per cycle.
#include "LoopRig.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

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
    explicit Sampling(int sampleMs, int periodMs = Period)
    {
        winamp = rig.openWinamp();
        rig.attach();
        rig.start(periodMs, sampleMs);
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

std::size_t occurrences(const std::string &text, const std::string &what)
{
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// A Next key that never ends: after 10 s the loop says so once and paints again, the code acts
// no more while it lasts, and a new press after its release acts.
TEST(StuckKey, UnbrokenCodeEndsTheWaitAfterTenSecondsAndIsIgnoredUntilReleased)
{
    TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    StderrCapture errors(folder.file("stderr.txt"));
    Sampling s(SampleMs, 100);
    ASSERT_TRUE(s.rig.waitForPolls(1));
    s.rig.unit.pressKey(NextKey);
    const auto pressed = Clock::now();
    ASSERT_TRUE(s.rig.waitUntil([&] { return winampCommands(s.rig, s.winamp, 40048) == 1; }));
    const std::string notice = "pelox: key 02730C00 reported for 10 s without a break";
    ASSERT_TRUE(
        s.rig.waitUntil([&] { return errors.text().find(notice) != std::string::npos; }, 30s));
    EXPECT_GE(Clock::now() - pressed, 9500ms);
    // The cycles go on: the time line is painted again while the code lasts.
    const std::size_t from = s.rig.frames().size();
    EXPECT_TRUE(s.rig.waitForFrame("T0,2,0| 1:05", from));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(winampCommands(s.rig, s.winamp, 40048), 1u) << "ignored while it lasts";

    s.rig.unit.releaseKey();
    ASSERT_TRUE(s.rig.waitForPolls(3));
    s.rig.unit.pressKey(NextKey);
    std::this_thread::sleep_for(150ms);
    s.rig.unit.releaseKey();
    EXPECT_TRUE(s.rig.waitUntil([&] { return winampCommands(s.rig, s.winamp, 40048) == 2; }))
        << "a press after the release acts";
    s.rig.stopAndWait();
    EXPECT_EQ(occurrences(errors.text(), notice), 1u) << errors.text();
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
