// Without an application object or without a reachable session bus, the MPRIS players find
// nothing, say why, and ignore every action, at once.
#include "MprisPlayers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
void expectNoPlayer(MprisBridge &bridge)
{
    const std::unique_ptr<PlayerSet> players = makeMprisPlayers(bridge);
    Player &music = players->player(PlayerRole::Music);
    music.find();
    EXPECT_FALSE(music.isFound());
    EXPECT_FALSE(music.snapshot().found);
    music.perform(PlayerAction::Next);
    EXPECT_EQ(music.absenceReason().rfind("no D-Bus session bus", 0), 0u) << music.absenceReason();
}

TEST(MprisNoBus, NoApplicationObjectMeansNoPlayer)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    MprisBridge bridge({});
    expectNoPlayer(bridge);
}

TEST(MprisNoBus, UnreachableBusMeansNoPlayer)
{
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pelox-no-bus", 1);
    int argc = 1;
    char name[] = "pelox_mpris_nobus_tests";
    char *argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    MprisBridge bridge({});
    QElapsedTimer clock;
    clock.start();
    expectNoPlayer(bridge);
    EXPECT_LT(clock.elapsed(), 5000);
}
} // namespace
