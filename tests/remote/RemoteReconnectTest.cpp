// The loop across an unplugged unit: the emulator's link is removed (its pseudo-terminal hangs up)
// and, after an outage, a new emulator makes the link again at the same path, as a USB adapter
// that is pulled and plugged back in. The loop must notice, close the port, reopen it by name,
// and paint the new unit's LCD in full; one stderr line says the line was lost, one that it is
// back, both naming the port.
#include "LoopRig.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The loop's own period in the application.
constexpr int PeriodMs = 400;
// The player screen's title line for the rig's Winamp track.
const std::string TitleLine = "T0,0,0|Artist - Title" + std::string(26, ' ');

class Reconnect : public ::testing::TestWithParam<int>
{
};

TEST_P(Reconnect, UnitPluggedBackInIsReopenedAndRepaintedInFull)
{
    const auto outage = std::chrono::seconds(GetParam());
    TempDir folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string linkPath = folder.file("unit");
    LoopRig rig(linkPath);

    StderrCapture errors(folder.file("stderr.txt"));
    rig.openWinamp();
    rig.attach();
    rig.start(PeriodMs);
    // The first unit shows the whole player screen; the clock and Winamp stand still, so every
    // later cycle leaves it as it is.
    ASSERT_TRUE(rig.waitForFrame(TitleLine));
    ASSERT_TRUE(rig.waitForPolls(2));
    const Framebuffer::Dots before = rig.unit.dots();

    rig.link.stop(); // unplugged: the link goes and the line hangs up
    EXPECT_TRUE(rig.waitUntil([&] { return rig.log.linesLost().size() == 1; }, 5s));
    EXPECT_FALSE(rig.port.isOpen()) << "the port is closed while the unit is away";
    std::this_thread::sleep_for(outage);
    EXPECT_TRUE(rig.log.linesRestored().isEmpty());

    EmulatedUnit unit;
    PtyLink link(unit);
    ASSERT_TRUE(link.start(linkPath)) << link.error();
    const auto plugged = Clock::now();
    ASSERT_TRUE(rig.waitUntil([&] { return unit.frameCount() > 0; }, 5s));
    const auto firstFrame = unit.frames().front().time;
    EXPECT_LT(firstFrame - plugged, 1500ms) << "the port is tried once a second";
    std::printf("first frame on the new link %lld ms after it was made\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(firstFrame - plugged).count()));

    // The new unit's LCD ends up as the first one's was, and through a start like the first.
    EXPECT_TRUE(rig.waitUntil([&] { return unit.dots() == before; }, 5s)) << unit.asciiArt();
    const QStringList lost = rig.log.linesLost();
    ASSERT_EQ(lost.size(), 1);
    EXPECT_EQ(rig.log.linesRestored(), QStringList { QString::fromStdString(linkPath) });
    rig.stopAndWait();
    std::vector<std::string> seen;
    for (const auto &frame : unit.frames())
        seen.push_back(LoopRig::describe(frame));
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen[0], "C") << "the binding's clearing, at once";
    const std::size_t entry = findFrom(seen, "Y");
    ASSERT_NE(entry, std::string::npos);
    EXPECT_EQ(
        slice(seen, entry - 1, 4), (std::vector<std::string> { "C", "Y", "F255", TitleLine }));
    link.stop();

    // "port: reason", with a reason.
    EXPECT_TRUE(lost[0].startsWith(QString::fromStdString(linkPath) + ": "))
        << lost[0].toStdString();
    EXPECT_GT(lost[0].size(), static_cast<qsizetype>(linkPath.size() + 2)) << lost[0].toStdString();
    const std::string text = errors.text();
    EXPECT_NE(text.find("pelox: lost the display unit on " + linkPath + ": "), std::string::npos)
        << text;
    EXPECT_NE(text.find("pelox: the display unit is back on " + linkPath + "\n"), std::string::npos)
        << text;
}

// Unplugged for 1 s and for 5 s.
INSTANTIATE_TEST_SUITE_P(
    Outage, Reconnect, ::testing::Values(1, 5), [](const ::testing::TestParamInfo<int> &info) {
        return "After" + std::to_string(info.param) + "Seconds";
    });

} // namespace
