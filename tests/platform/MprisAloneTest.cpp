// The MPRIS tests that need the process to themselves: no other mirror in the process may read
// the players they count the reads of, and no other test may use a bus they restart.
// - A player that floods "Metadata changed" signals is read at most once per read interval, and
//   commands and changes still go through.
// - A restart of the session bus (the daemon killed and started again at the same address, a
//   player back on it): the loss is noticed and said once on stderr, the bus connected again,
//   the players listed again, the return said once, and commands reach the new player.
#include "MprisPlayers.h"
#include "MprisTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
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
    MprisBridge::Options options = optionsWith({});
    options.limit = std::chrono::milliseconds(1000);
    MprisBridge bridge(options);
    const std::unique_ptr<PlayerSet> players = makeMprisPlayers(bridge);
    Player &music = players->player(PlayerRole::Music);
    ASSERT_TRUE(mirrored(music));
    QThread::msleep(300);
    const int before = callsStartingWith(player.log(), QStringLiteral("GetAll Player"));
    QThread::msleep(2000);
    const int reads = callsStartingWith(player.log(), QStringLiteral("GetAll Player")) - before;
    // 6,000 signals in 2 s; one read per 100 ms at most is 20, bounded here with room for a
    // loaded machine's late timer.
    EXPECT_GE(reads, 1) << "the mirror keeps reading";
    EXPECT_LE(reads, 22);
    std::printf("[ flood     ] %d reads in 2 s of 3,000 signals a second\n", reads);

    music.perform(PlayerAction::Next);
    EXPECT_EQ(callsStartingWith(player.log(), QStringLiteral("Player.Next")), 1);
    EXPECT_TRUE(eventually([&] { return music.snapshot().trackNumber == 2; }))
        << "the change the player announced reached the snapshot: " << music.snapshot().trackNumber;
}
TEST(MprisAlone, PlayersAreFollowedAcrossARestartOfTheBus)
{
    MprisBridge bridge(optionsWith({}));
    const std::unique_ptr<PlayerSet> players = makeMprisPlayers(bridge);
    Player &music = players->player(PlayerRole::Music);
    const auto found = [&] {
        music.find();
        return music.isFound();
    };
    TestPlayerProcess before(uniqueName("before"), {}, theBus->address());
    ASSERT_TRUE(before.start());
    ASSERT_TRUE(mirrored(music));

    testing::internal::CaptureStderr();
    ASSERT_TRUE(theBus->restart());
    before.kill();
    const bool noticed = eventually([&] { return !found(); }, 5000);
    TestPlayerProcess after(
        uniqueName("after"), { QStringLiteral("--track"), QStringLiteral("3") }, theBus->address());
    const bool started = after.start();
    // Each search is what drives the reconnection, as the loop's searches do.
    std::int32_t track = 0;
    const bool back = eventually(
        [&] {
            track = found() ? music.snapshot().trackNumber : 0;
            return track == 3;
        },
        10000);
    // Three presses, as a user's: each reaches the player.
    for (int press = 0; back && press < 3; ++press) {
        music.find();
        music.perform(PlayerAction::Next);
        QThread::msleep(300);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(noticed) << "the players of the lost bus are gone";
    ASSERT_TRUE(started);
    EXPECT_TRUE(back) << "the player on the new bus is followed: track " << track;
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
