// The MPRIS window system across a restart of the session bus: the daemon killed and started
// again at the same address, a player back on it. The loss is noticed and said once on stderr,
// the bus connected again, the players listed again, the return said once, and commands reach
// the new player. A process of its own, as its bus is restarted under it.
#include "MprisTestSupport.h"
#include "MprisWindowSystem.h"
#include "WindowSystem.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

TEST(MprisBusRestart, PlayersAreFollowedAcrossARestartOfTheBus)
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
    if (back)
        ws.sendMessage(winamp(), WM_COMMAND_MESSAGE, 40048, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(noticed) << "the players of the lost bus are gone";
    ASSERT_TRUE(started);
    EXPECT_TRUE(back) << "the player on the new bus is Winamp: " << text;
    EXPECT_TRUE(after.log().contains(QStringLiteral("Player.Next")));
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
