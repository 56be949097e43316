// The MPRIS tests that need the process to themselves: no other mirror in the process may read
// the players they count the reads of, and no other test may use a bus they restart.
// - A player that floods "Metadata changed" signals is read at most once per read interval, and
//   commands and changes still go through.
// - A restart of the session bus (the daemon killed and started again at the same address, a
//   player back on it): the loss is noticed and said once on stderr, the bus connected again,
//   the players listed again, the return said once, and commands reach the new player.
#include "MprisTestSupport.h"
#include "MprisWindowSystem.h"
#include "WindowSystem.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {
PrivateBus *theBus = nullptr;

int occurrences(const std::string &text, const std::string &part)
{
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(MprisAlone, FloodOfInvalidationsIsReadAtMostOncePerInterval)
{
    TestPlayerProcess player(uniqueName("flood"),
        { QStringLiteral("--flood-invalidated"), QStringLiteral("3000") }, theBus->address());
    ASSERT_TRUE(player.start());
    // A limit well above the 100 ms default: the player is busy flooding, and a loaded machine
    // must not turn its slow answer into a failed command.
    MprisWindowSystem::Options options = optionsWith({});
    options.limit = std::chrono::milliseconds(1000);
    MprisWindowSystem ws(options);
    const WindowHandle w = mirroredWinamp(ws);
    ASSERT_NE(w, 0u);
    QThread::msleep(300);
    const int before = callsStartingWith(player.log(), QStringLiteral("GetAll Player"));
    QThread::msleep(2000);
    const int reads = callsStartingWith(player.log(), QStringLiteral("GetAll Player")) - before;
    // 6,000 signals in 2 s; one read per 100 ms at most is 20, bounded here with room for a
    // loaded machine's late timer.
    EXPECT_GE(reads, 1) << "the mirror keeps reading";
    EXPECT_LE(reads, 22);
    std::printf("[ flood     ] %d reads in 2 s of 3,000 signals a second\n", reads);

    ws.sendMessage(w, WM_COMMAND_MESSAGE, 40048, 0);
    EXPECT_EQ(callsStartingWith(player.log(), QStringLiteral("Player.Next")), 1);
    EXPECT_TRUE(eventually([&] { return ws.windowText(w).rfind("2. ", 0) == 0; }))
        << "the change the player announced reached the window: " << ws.windowText(w);
}
TEST(MprisAlone, PlayersAreFollowedAcrossARestartOfTheBus)
{
    MprisWindowSystem ws(optionsWith({}));
    const auto winamp = [&] { return ws.findWindow("Winamp v2.x", nullptr); };
    TestPlayerProcess before(uniqueName("before"), {}, theBus->address());
    ASSERT_TRUE(before.start());
    ASSERT_TRUE(eventually([&] { return !ws.windowText(winamp()).empty(); }));

    testing::internal::CaptureStderr();
    ASSERT_TRUE(theBus->restart());
    before.kill();
    const bool noticed = eventually([&] { return winamp() == 0; }, 5000);
    TestPlayerProcess after(
        uniqueName("after"), { QStringLiteral("--track"), QStringLiteral("3") }, theBus->address());
    const bool started = after.start();
    // Each search is what drives the reconnection, as the loop's searches do.
    std::string text;
    const bool back = eventually(
        [&] {
            text = ws.windowText(winamp());
            return text.rfind("3. ", 0) == 0;
        },
        10000);
    // Three presses, as a user's: each reaches the player.
    for (int press = 0; back && press < 3; ++press) {
        ws.sendMessage(winamp(), WM_COMMAND_MESSAGE, 40048, 0);
        QThread::msleep(300);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(noticed) << "the players of the lost bus are gone";
    ASSERT_TRUE(started);
    EXPECT_TRUE(back) << "the player on the new bus is Winamp: " << text;
    EXPECT_EQ(callsStartingWith(after.log(), QStringLiteral("Player.Next")), 3);
    EXPECT_EQ(occurrences(said, "pelox: lost the D-Bus session bus"), 1) << said;
    EXPECT_EQ(occurrences(said, "pelox: the D-Bus session bus is back"), 1) << said;
}
} // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QTemporaryDir dir;
    PrivateBus bus;
    if (!dir.isValid() || !bus.start(QStringLiteral("unix:path=") + dir.filePath("bus"))) {
        std::fprintf(stderr, "cannot start a private dbus-daemon\n");
        return 1;
    }
    theBus = &bus;
    bus.makeSessionBus();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
