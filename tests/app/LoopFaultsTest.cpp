// pelox run as a child process beside an emulated unit and the test player on a private bus,
// through the stops its loop must live through:
// - Pelox itself stopped for a minute (SIGSTOP, as a suspend does): no notice is printed after it
//   goes on, and the next press acts.
// - The session bus stopped for 10 s while Next is pressed every 2 s: the loop goes on reading
//   keys, the presses it cannot send are dropped with a line each, and the player gets at most
//   one Next when the bus goes on.
// - A restarted bus that stalls on connect: the loop goes on with the LCD, no "no answer" from
//   the unit is printed, and the player on the bus is found once the bus answers.
#include "MprisTestSupport.h"
#include "PeloxBesideAUnit.h"

#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr std::uint32_t NextKey = 0x02730C00;
const QString SilentUnit = QStringLiteral("no answer from the display unit");

struct PeloxOnABus
{
    PrivateBus bus;
    std::unique_ptr<TestPlayerProcess> player;
    PeloxBesideAUnit run;
    QString standardError; // what pelox printed so far

    // The bus, a player on it and pelox, up to pelox's first status line.
    bool start(const QString &busAddress = {})
    {
        if (!bus.start(busAddress))
            return false;
        player = std::make_unique<TestPlayerProcess>(
            uniqueName("loop"), QStringList {}, bus.address());
        if (!player->start() || !run.start(bus.address()))
            return false;
        return waitUntil(
            [&] { return run.driverLog().contains(QLatin1String("\nstatus ")); }, 20000);
    }
    int nextsReceived() const
    {
        return callsStartingWith(player->log(), QStringLiteral("Player.Next"));
    }
    QString error()
    {
        standardError += QString::fromLocal8Bit(run.pelox.readAllStandardError());
        return standardError;
    }
    bool signal(int number) { return ::kill(pid_t(run.pelox.processId()), number) == 0; }
    ~PeloxOnABus()
    {
        run.pelox.terminate();
        run.pelox.waitForFinished(10000);
    }
};

TEST(LoopFaults, PeloxStoppedForAMinutePrintsNothingAfterwardsAndTheNextPressActs)
{
    PeloxOnABus p;
    ASSERT_TRUE(p.start()) << p.run.driverLog().toStdString();
    const int before = p.error().size();
    ASSERT_TRUE(p.signal(SIGSTOP));
    QThread::sleep(60);
    ASSERT_TRUE(p.signal(SIGCONT));
    const std::uint64_t polls = p.run.unit.keyPollCount();
    ASSERT_TRUE(waitUntil([&] { return p.run.unit.keyPollCount() > polls + 5; }, 30000))
        << p.error().toStdString();
    p.run.unit.holdKey(NextKey, 1);
    EXPECT_TRUE(waitUntil([&] { return p.nextsReceived() == 1; }, 10000)) << "the press acts";
    waitUntil([] { return false; }, 6000); // past the window's silent-unit watch
    const QStringList said = p.error().mid(before).split('\n').filter(QStringLiteral("pelox: "));
    EXPECT_TRUE(said.isEmpty()) << "nothing to say after the stop: "
                                << said.join('\n').toStdString();
}

TEST(LoopFaults, PressesWhileTheBusIsStoppedGiveThePlayerAtMostOneCommandAtItsReturn)
{
    PeloxOnABus p;
    ASSERT_TRUE(p.start()) << p.run.driverLog().toStdString();
    ASSERT_TRUE(p.bus.pause());
    for (int press = 0; press < 5; ++press) {
        const std::uint64_t polls = p.run.unit.keyPollCount();
        p.run.unit.holdKey(NextKey, 1);
        // The loop goes on reading keys while the bus is stopped.
        EXPECT_TRUE(waitUntil([&] { return p.run.unit.keyPollCount() > polls + 3; }, 2000))
            << "press " << press;
        waitUntil([] { return false; }, 2000 - 100);
    }
    ASSERT_TRUE(p.bus.resume());
    waitUntil([] { return false; }, 3000);
    EXPECT_LE(p.nextsReceived(), 1) << p.player->log().join('\n').toStdString();
    const QString error = p.error();
    EXPECT_GE(error.count(QLatin1String("Next not sent")), 3) << error.toStdString();
    EXPECT_FALSE(error.contains(SilentUnit)) << error.toStdString();

    // The bus is back: the next press acts.
    const int received = p.nextsReceived();
    p.run.unit.holdKey(NextKey, 1);
    EXPECT_TRUE(waitUntil([&] { return p.nextsReceived() == received + 1; }, 10000));
}

TEST(LoopFaults, ARestartedBusThatStallsOnConnectHoldsNeitherTheLoopNorTheLcd)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PeloxOnABus p;
    ASSERT_TRUE(p.start(QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("bus"))))
        << p.run.driverLog().toStdString();
    // Restarted and stopped at once: pelox's new connection is accepted and never answered.
    ASSERT_TRUE(p.bus.restart());
    ASSERT_TRUE(p.bus.pause());
    const std::size_t frames = p.run.unit.frameCount();
    waitUntil([] { return false; }, 8000);
    // Key polls and the "Winamp Erreur" of a missing player, all along.
    EXPECT_GT(p.run.unit.frameCount(), frames + 20);
    const auto last = p.run.unit.frames().back().time;
    EXPECT_LT(EmulatedUnit::Clock::now() - last, std::chrono::seconds(2)) << "the loop goes on";
    EXPECT_FALSE(p.error().contains(SilentUnit)) << p.error().toStdString();

    ASSERT_TRUE(p.bus.resume());
    TestPlayerProcess after(
        uniqueName("after"), { QStringLiteral("--track"), QStringLiteral("3") }, p.bus.address());
    ASSERT_TRUE(after.start());
    const std::size_t from = p.run.unit.frameCount();
    p.run.unit.holdKey(NextKey, 1);
    EXPECT_TRUE(waitUntil(
        [&] {
            return callsStartingWith(after.log(), QStringLiteral("Player.Next")) == 1
                && p.run.unit.frameCount() > from;
        },
        30000))
        << p.error().toStdString();
}

} // namespace
