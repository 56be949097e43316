// Without an application object or without a reachable session bus, the MPRIS window system
// finds no Winamp and answers every message with 0, at once.
#include "MprisWindowSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {
void expectNoWinamp(MprisWindowSystem &ws)
{
    EXPECT_EQ(ws.findWindow("Winamp v2.x", nullptr), 0u);
    EXPECT_EQ(ws.findWindow(nullptr, "Winamp"), 0u);
    EXPECT_EQ(ws.sendMessage(1, WM_USER_MESSAGE, 0, 104), 0);
    EXPECT_EQ(ws.windowText(1), "");
}

TEST(MprisNoBus, NoApplicationObjectMeansNoWinamp)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    MprisWindowSystem ws({});
    expectNoWinamp(ws);
}

TEST(MprisNoBus, UnreachableBusMeansNoWinamp)
{
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pelox-no-bus", 1);
    int argc = 1;
    char name[] = "pelox_mpris_nobus_tests";
    char *argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    MprisWindowSystem ws({});
    QElapsedTimer clock;
    clock.start();
    expectNoWinamp(ws);
    EXPECT_LT(clock.elapsed(), 5000);
}
} // namespace
