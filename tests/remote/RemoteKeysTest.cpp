// The key map at work: the real RemoteThread reads keys from the emulator's key source and sends
// their commands to fake program windows; the frame log shows labels, 'Y', level frames and the
// wait for silence.
#include "KeyAliases.h"
#include "LoopRig.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

std::vector<FakeWindowSystem::Message> commandsTo(const FakeWindowSystem &windows, WindowHandle w)
{
    std::vector<FakeWindowSystem::Message> out;
    for (const auto &m : windows.messagesTo(w))
        if (m.message == WM_COMMAND_MESSAGE)
            out.push_back(m);
    return out;
}

// The volumes set on the window (Winamp's WM_USER 122, its volume query -666 left out), in order.
std::vector<std::uintptr_t> volumesSentTo(const FakeWindowSystem &windows, WindowHandle w)
{
    std::vector<std::uintptr_t> out;
    for (const auto &m : windows.messagesTo(w))
        if (m.message == WM_USER_MESSAGE && m.lParam == 122 && m.wParam != std::uintptr_t(-666))
            out.push_back(m.wParam);
    return out;
}

// Whether the 'i' frames right after index, up to the first other frame, reported no key for at
// least the quiet time (150 ms, the frames' own times a little short of the loop's): the wait
// for silence.
bool waitedForSilence(const std::vector<EmulatedUnit::FrameRecord> &frames, std::size_t index)
{
    std::size_t last = index;
    for (std::size_t i = index + 1; i < frames.size() && frames[i].opcode == 'i'; ++i) {
        if (LoopRig::reportedKey(frames[i]) != EmulatedUnit::NoKey)
            return false;
        last = i;
    }
    return last > index && frames[last].time - frames[index].time >= std::chrono::milliseconds(140);
}

// Waits until the status line ends with the code, as "ir=%08X".
bool statusEndsWith(LoopRig &rig, std::uint32_t code)
{
    char ir[16];
    std::snprintf(ir, sizeof ir, "ir=%08X", code);
    return rig.waitUntil([&] { return rig.log.lastStatus().endsWith(ir); });
}

struct Started
{
    explicit Started(const std::vector<KeyAlias> &aliases = {})
    {
        winamp = rig.openWinamp();
        rig.attach();
        rig.thread->setKeyAliases(aliases);
        rig.start();
    }
    LoopRig rig;
    WindowHandle winamp = 0;
};

TEST(RemoteKeys, NextInTheAnalogClockWaitsForTheRemoteToFallSilent)
{
    Started s;
    LoopRig &rig = s.rig;
    ASSERT_NE(rig.pressOnce(0x03000000), std::string::npos);
    ASSERT_TRUE(rig.waitForFrame("c15,106,15"));
    rig.windows.clearMessages();

    // Held for three polls: the poll, then two reads of the wait that start its quiet time again.
    const std::size_t from = rig.frames().size();
    rig.unit.holdKey(0x02730C00, 3);
    ASSERT_TRUE(rig.waitUntil([&] { return rig.keyFrame(0x02730C00, from) != std::string::npos; }));
    ASSERT_TRUE(rig.waitForPolls(16));
    rig.stopAndWait();

    const auto frames = rig.frames();
    const std::size_t key = rig.keyFrame(0x02730C00, from);
    ASSERT_LT(key + 2, frames.size());
    EXPECT_EQ(LoopRig::reportedKey(frames[key + 1]), 0x02730C00u);
    EXPECT_EQ(LoopRig::reportedKey(frames[key + 2]), 0x02730C00u);
    EXPECT_TRUE(waitedForSilence(frames, key + 2));

    EXPECT_EQ(commandsTo(rig.windows, s.winamp),
        (std::vector<FakeWindowSystem::Message> { { s.winamp, WM_COMMAND_MESSAGE, 40048, 0 } }));
    const auto d = rig.described(key);
    for (const auto &frame : d)
        EXPECT_NE(frame.rfind("T1,3,30|", 0), 0u) << "label " << frame;
}

TEST(RemoteKeys, HeldVolumeUpStepsEveryCycleWithoutWaiting)
{
    Started s;
    LoopRig &rig = s.rig;
    ASSERT_TRUE(rig.waitForPolls(1));
    rig.windows.clearMessages();
    const std::size_t from = rig.frames().size();
    rig.unit.pressKey(0x02018000);
    const auto volumes = [&] { return volumesSentTo(rig.windows, s.winamp); };
    ASSERT_TRUE(rig.waitUntil([&] { return volumes().size() >= 9; }));
    rig.unit.releaseKey();
    rig.stopAndWait();

    const auto sent = volumes();
    EXPECT_EQ(std::vector<std::uintptr_t>(sent.begin(), sent.begin() + 9),
        (std::vector<std::uintptr_t> { 143, 159, 175, 191, 207, 223, 239, 255, 255 }));
    const auto d = rig.described(from);
    for (std::size_t i = 1; i < d.size(); ++i)
        ASSERT_FALSE(d[i] == "i" && d[i - 1] == "i") << "a wait for silence at frame " << i;
    // The Winamp screen shows the thread's own volume.
    const std::size_t v143 = findFrom(d, "b143,3,99");
    ASSERT_NE(v143, std::string::npos);
    EXPECT_NE(findFrom(d, "b255,3,99", v143), std::string::npos);
}

TEST(RemoteKeys, MuteInTheWinampModeShowsVolumeZeroThenTheKeptVolume)
{
    Started s;
    LoopRig &rig = s.rig;
    ASSERT_TRUE(rig.waitForPolls(1));
    rig.windows.clearMessages();
    const std::size_t mute = rig.pressOnce(0x02004C00);
    ASSERT_NE(mute, std::string::npos);
    const std::size_t unmute = rig.pressOnce(0x02004C00);
    ASSERT_NE(unmute, std::string::npos);
    rig.stopAndWait();

    const auto d = rig.described();
    EXPECT_NE(findFrom(d, "b0,3,99", mute), std::string::npos);
    EXPECT_EQ(findFrom(d, "b127,3,99", mute), findFrom(d, "b127,3,99", unmute));
    EXPECT_EQ(volumesSentTo(rig.windows, s.winamp), (std::vector<std::uintptr_t> { 0, 127 }));
}

TEST(RemoteKeys, PanelNextIsConfirmedWithYAndTheRemoteNextIsNot)
{
    Started s;
    LoopRig &rig = s.rig;
    ASSERT_TRUE(rig.waitForPolls(1));
    rig.windows.clearMessages();
    const std::size_t panel = rig.pressOnce(0x88888800);
    ASSERT_NE(panel, std::string::npos);
    const std::size_t remote = rig.pressOnce(0x02730C00);
    ASSERT_NE(remote, std::string::npos);
    rig.stopAndWait();

    const auto frames = rig.frames();
    EXPECT_EQ(LoopRig::describe(frames[panel + 1]), "Y");
    EXPECT_TRUE(waitedForSilence(frames, panel + 1));
    EXPECT_TRUE(waitedForSilence(frames, remote));
    EXPECT_EQ(commandsTo(rig.windows, s.winamp),
        (std::vector<FakeWindowSystem::Message> { { s.winamp, WM_COMMAND_MESSAGE, 40048, 0 },
            { s.winamp, WM_COMMAND_MESSAGE, 40048, 0 } }));
}

TEST(RemoteKeys, CodesWithoutAnActionOnlyShowInTheStatusLine)
{
    Started s;
    LoopRig &rig = s.rig;
    ASSERT_TRUE(rig.waitForPolls(1));
    rig.windows.clearMessages();
    for (std::uint32_t code : { 0x88888802u, 0x12345678u }) {
        const std::size_t key = rig.pressOnce(code);
        ASSERT_NE(key, std::string::npos);
        const auto d = rig.described(key);
        ASSERT_GE(d.size(), 2u);
        // No 'Y', no wait: the cycle goes straight on with the Winamp screen.
        EXPECT_EQ(d[1], "T0,2,0| 1:05") << std::hex << code;
        EXPECT_TRUE(statusEndsWith(rig, code)) << "ir=" << std::hex << code;
    }
    rig.stopAndWait();
    EXPECT_TRUE(commandsTo(rig.windows, s.winamp).empty());
    EXPECT_EQ(countOf(rig.described(), "Y"), 1u); // the first cycle's only
}

TEST(RemoteKeys, LevelKeysSendTheNewLevel)
{
    Started s;
    LoopRig &rig = s.rig;
    const std::size_t toggle = rig.pressOnce(0x03300000);
    ASSERT_NE(toggle, std::string::npos);
    EXPECT_EQ(rig.described(toggle + 1).at(0), "F16");
    const std::size_t back = rig.pressOnce(0x03300000);
    ASSERT_NE(back, std::string::npos);
    EXPECT_EQ(rig.described(back + 1).at(0), "F255");

    // Held down: steps of 16 to 0, and no further.
    const std::size_t from = rig.frames().size();
    rig.unit.pressKey(0x03380400);
    ASSERT_TRUE(rig.waitUntil([&] { return countOf(rig.described(from), "F0") >= 2; }));
    rig.unit.releaseKey();
    const std::size_t up = rig.pressOnce(0x03380000);
    ASSERT_NE(up, std::string::npos);
    rig.stopAndWait();

    const auto d = rig.described(from);
    std::vector<std::string> levels;
    for (const auto &frame : d)
        if (frame[0] == 'F')
            levels.push_back(frame);
    const std::vector<std::string> expected = { "F239", "F223", "F207", "F191", "F175", "F159",
        "F143", "F127", "F111", "F95", "F79", "F63", "F47", "F31", "F15", "F0", "F0" };
    ASSERT_GE(levels.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(levels.begin(), levels.begin() + expected.size()), expected);
    EXPECT_EQ(rig.described(up + 1).at(0), "F16");
    EXPECT_EQ(rig.thread->level(), 16);
    EXPECT_EQ(rig.unit.level(), 16);
}

TEST(RemoteKeys, LabelsAreWrittenOnlyInTheirModes)
{
    Started s;
    LoopRig &rig = s.rig;
    const WindowHandle tv = rig.windows.addWindow("K!TV XP", "TV");
    const WindowHandle media = rig.windows.addWindow("WMPlayerApp", "Windows Media Player");

    // In the Winamp mode the channel key works but writes no label.
    const std::size_t winampChannel = rig.pressOnce(0x02120000);
    ASSERT_NE(winampChannel, std::string::npos);
    ASSERT_NE(rig.pressOnce(0x02100000), std::string::npos);
    const std::size_t tvChannel = rig.pressOnce(0x02120000);
    ASSERT_NE(tvChannel, std::string::npos);
    // The Media Player's pause in the TV mode: sent, no label.
    const std::size_t tvPause = rig.pressOnce(0x03920000);
    ASSERT_NE(tvPause, std::string::npos);
    const std::size_t tvMute = rig.pressOnce(0x02004C00);
    ASSERT_NE(tvMute, std::string::npos);
    rig.stopAndWait();

    const auto frames = rig.frames();
    EXPECT_NE(LoopRig::describe(frames[winampChannel + 1]).rfind("T1,3,30|", 0), 0u);
    EXPECT_EQ(LoopRig::describe(frames[tvChannel + 1]), "T1,3,30|CH+  ");
    EXPECT_NE(LoopRig::describe(frames[tvPause + 1]).rfind("T1,3,30|", 0), 0u);
    EXPECT_EQ(LoopRig::describe(frames[tvMute + 1]), "T1,3,30|Mute ");
    EXPECT_EQ(commandsTo(rig.windows, tv),
        (std::vector<FakeWindowSystem::Message> { { tv, WM_COMMAND_MESSAGE, 0x1010A, 0 },
            { tv, WM_COMMAND_MESSAGE, 0x1010A, 0 }, { tv, WM_COMMAND_MESSAGE, 0x10192, 0 } }));
    EXPECT_EQ(commandsTo(rig.windows, media),
        (std::vector<FakeWindowSystem::Message> { { media, WM_COMMAND_MESSAGE, 0x1800E, 0 } }));
    // The viewer runs, so the TV mode writes no "Err. ".
    EXPECT_EQ(countOf(rig.described(), "T1,3,30|Err. "), 0u);
}

TEST(RemoteKeys, ShowHideKeysAskTheGuiThreadOncePerPress)
{
    Started s;
    LoopRig &rig = s.rig;
    const std::size_t first = rig.pressOnce(0x02040C00);
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(rig.pressOnce(0x02040C00), std::string::npos);
    const std::size_t panel = rig.pressOnce(0x88888804);
    ASSERT_NE(panel, std::string::npos);
    rig.stopAndWait();

    EXPECT_EQ(rig.log.toggles(), 3);
    const auto frames = rig.frames();
    EXPECT_TRUE(waitedForSilence(frames, first));
    EXPECT_EQ(LoopRig::describe(frames[panel + 1]), "Y");
}

// --- codes of another remote, given to rows by PELOX.INI's [Keys] -----------------------------

const std::vector<KeyAlias> otherRemote = {
    { 0x800F0401, 0x02018000 }, // volume up: repeating
    { 0x800F0402, 0x03000000 }, // the analog clock
    { 0x800F0403, 0x02120000 }, // channel up, labelled in the TV mode
    { 0x800F0404, 0x02100000 }, // the TV mode
    { 0x800F0405, 0x02730C00 }, // next track
    { 0x800F0406, 0x88888804 }, // the unit's own show/hide key, confirmed with 'Y'
    { 0x888888F0, 0x02730C00 }, // next track again, from a code with the unit's bit pattern
    { 0x027C0000, 0x02730C00 }, // the table's previous-track code, taken over by next
};

TEST(RemoteKeyAliases, AMappedCodeActsAsItsRowAndTheStatusLineShowsTheCodeItself)
{
    Started s(otherRemote);
    LoopRig &rig = s.rig;
    ASSERT_TRUE(rig.waitForPolls(1));
    rig.windows.clearMessages();
    const std::size_t next = rig.pressOnce(0x800F0405);
    ASSERT_NE(next, std::string::npos);
    EXPECT_TRUE(statusEndsWith(rig, 0x800F0405));
    const std::size_t takenOver = rig.pressOnce(0x027C0000);
    ASSERT_NE(takenOver, std::string::npos);
    const std::size_t unitPattern = rig.pressOnce(0x888888F0);
    ASSERT_NE(unitPattern, std::string::npos);
    const std::size_t showHide = rig.pressOnce(0x800F0406);
    ASSERT_NE(showHide, std::string::npos);
    rig.stopAndWait();

    // Non-repeating like their rows: the wait for silence follows; 'Y' only for the panel key's.
    const auto frames = rig.frames();
    EXPECT_TRUE(waitedForSilence(frames, next));
    EXPECT_TRUE(waitedForSilence(frames, takenOver));
    EXPECT_TRUE(waitedForSilence(frames, unitPattern));
    EXPECT_EQ(LoopRig::describe(frames[showHide + 1]), "Y");
    EXPECT_TRUE(waitedForSilence(frames, showHide + 1));
    EXPECT_EQ(rig.log.toggles(), 1);
    const FakeWindowSystem::Message next40048 { s.winamp, WM_COMMAND_MESSAGE, 40048, 0 };
    EXPECT_EQ(commandsTo(rig.windows, s.winamp),
        (std::vector<FakeWindowSystem::Message> { next40048, next40048, next40048 }));
    EXPECT_EQ(countOf(rig.described(), "Y"), 2u); // the first cycle's and the panel key's
}

TEST(RemoteKeyAliases, AMappedRepeatingCodeStepsEveryCycleWithoutWaiting)
{
    Started s(otherRemote);
    LoopRig &rig = s.rig;
    ASSERT_TRUE(rig.waitForPolls(1));
    rig.windows.clearMessages();
    const std::size_t from = rig.frames().size();
    rig.unit.pressKey(0x800F0401);
    const auto volumes = [&] { return volumesSentTo(rig.windows, s.winamp); };
    ASSERT_TRUE(rig.waitUntil([&] { return volumes().size() >= 3; }));
    rig.unit.releaseKey();
    rig.stopAndWait();

    const auto sent = volumes();
    EXPECT_EQ(std::vector<std::uintptr_t>(sent.begin(), sent.begin() + 3),
        (std::vector<std::uintptr_t> { 143, 159, 175 }));
    const auto d = rig.described(from);
    for (std::size_t i = 1; i < d.size(); ++i)
        ASSERT_FALSE(d[i] == "i" && d[i - 1] == "i") << "a wait for silence at frame " << i;
}

TEST(RemoteKeyAliases, MappedModeKeysChangeTheModeAndALabelledKeyShowsItsLabel)
{
    Started s(otherRemote);
    LoopRig &rig = s.rig;
    const WindowHandle tv = rig.windows.addWindow("K!TV XP", "TV");
    ASSERT_NE(rig.pressOnce(0x800F0402), std::string::npos);
    EXPECT_TRUE(rig.waitForFrame("c15,106,15")); // the analog clock's face
    ASSERT_NE(rig.pressOnce(0x800F0404), std::string::npos);
    const std::size_t channel = rig.pressOnce(0x800F0403);
    ASSERT_NE(channel, std::string::npos);
    rig.stopAndWait();

    EXPECT_EQ(LoopRig::describe(rig.frames()[channel + 1]), "T1,3,30|CH+  ");
    EXPECT_EQ(commandsTo(rig.windows, tv),
        (std::vector<FakeWindowSystem::Message> { { tv, WM_COMMAND_MESSAGE, 0x1010A, 0 } }));
}

TEST(RemoteKeyAliases, AnUnmappedUnknownCodeStillDoesNothing)
{
    Started s(otherRemote);
    LoopRig &rig = s.rig;
    ASSERT_TRUE(rig.waitForPolls(1));
    rig.windows.clearMessages();
    // An unknown code of the other remote, and one of the unit's bit pattern that no row has.
    for (std::uint32_t code : { 0x800F0499u, 0x888888FFu }) {
        const std::size_t key = rig.pressOnce(code);
        ASSERT_NE(key, std::string::npos);
        const auto d = rig.described(key);
        ASSERT_GE(d.size(), 2u);
        EXPECT_EQ(d[1], "T0,2,0| 1:05") << std::hex << code; // no 'Y', no wait
        EXPECT_TRUE(statusEndsWith(rig, code)) << std::hex << code;
    }
    rig.stopAndWait();
    EXPECT_TRUE(commandsTo(rig.windows, s.winamp).empty());
    EXPECT_EQ(countOf(rig.described(), "Y"), 1u);
    EXPECT_EQ(rig.log.toggles(), 0);
}

} // namespace
