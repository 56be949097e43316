// The MPRIS window system against misbehaving players: every row of the test player's hostile
// values answers Winamp's queries in range and never writes a NaN volume back; a player that
// holds its name and never answers is chosen only when no other player is there. (The flood of
// "changed" signals is in MprisAloneTest.cpp.)
#include "MprisTestSupport.h"
#include "MprisWindowSystem.h"
#include "WindowSystem.h"

#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {
std::intptr_t query(WindowSystem &ws, WindowHandle w, std::uintptr_t wParam, std::intptr_t lParam)
{
    return ws.sendMessage(w, WM_USER_MESSAGE, wParam, lParam);
}

void command(WindowSystem &ws, WindowHandle w, std::uintptr_t number)
{
    ws.sendMessage(w, WM_COMMAND_MESSAGE, number, 0);
}

// A time limit well above the 100 ms default: these players are many, and a
// loaded machine must not turn a slow answer into a failed command.
MprisWindowSystem::Options patient(MprisWindowSystem::Options options)
{
    options.limit = std::chrono::milliseconds(1000);
    return options;
}

// The test player's rows (tools/testplayer/HostileValues.cpp).
const char *const HostileRows[] = { "nan-volume", "infinite-volume", "negative-volume",
    "text-volume", "max-position", "min-position", "huge-rate", "nan-rate", "max-length",
    "double-length", "wide-figures", "nan-figures", "huge-track-number" };

TEST(MprisHostilePlayer, HostileValuesGiveAnswersInRangeAndNoNaNBack)
{
    constexpr std::intptr_t Max32 = std::numeric_limits<std::int32_t>::max();
    for (const char *row : HostileRows) {
        TestPlayerProcess player(
            uniqueName("hostile"), { QStringLiteral("--hostile"), QString::fromLatin1(row) });
        ASSERT_TRUE(player.start()) << row;
        // The TV viewer's face has the volume and mute keys.
        MprisWindowSystem ws(patient(optionsWith({ { "Linux/Tv", player.name() } })));
        const WindowHandle w = mirroredWinamp(ws);
        ASSERT_NE(w, 0u) << row;
        EXPECT_EQ(query(ws, w, 0, 104), 1) << row;
        QThread::msleep(20); // a playing position moves on
        const struct
        {
            std::uintptr_t wParam;
            std::intptr_t lParam;
            std::intptr_t max;
        } queries[] = { { 0, 105, Max32 }, { 1, 105, 2147483 }, { 0, 126, Max32 },
            { 1, 126, Max32 }, { 2, 126, Max32 }, { 0, 125, Max32 - 1 } };
        for (const auto &q : queries) {
            const std::intptr_t answer = query(ws, w, q.wParam, q.lParam);
            EXPECT_GE(answer, 0) << row << " WM_USER " << q.lParam << "/" << q.wParam;
            EXPECT_LE(answer, q.max) << row << " WM_USER " << q.lParam << "/" << q.wParam;
        }
        const WindowHandle tv = ws.findWindow("K!TV XP", nullptr);
        ASSERT_NE(tv, 0u) << row;
        for (unsigned key : { 0x0176u, 0x0192u, 0x0192u, 0x0177u })
            command(ws, tv, key);
        const QStringList log = player.log();
        int written = 0;
        for (const QString &line : log) {
            if (!line.startsWith(QLatin1String("Set Player.Volume ")))
                continue;
            ++written;
            bool ok = false;
            const double volume = line.section(QLatin1Char(' '), 2).toDouble(&ok);
            EXPECT_TRUE(ok && std::isfinite(volume) && volume >= 0 && volume <= 1)
                << row << ": " << line.toStdString();
        }
        EXPECT_EQ(written, 4) << row << ": every volume key writes a volume";
    }
}

TEST(MprisHostilePlayer, PlayerThatNeverAnswersIsChosenOnlyWhenNoOtherIs)
{
    // Named to sort first, where the first player by name would be chosen.
    TestPlayerProcess hung(uniqueName("a_hung"), { QStringLiteral("--never-answer") });
    ASSERT_TRUE(hung.start());
    TestPlayerProcess paused(uniqueName("b_paused"),
        { QStringLiteral("--status"), QStringLiteral("Paused"), QStringLiteral("--track"),
            QStringLiteral("4") });
    ASSERT_TRUE(paused.start());
    MprisWindowSystem ws(patient(optionsWith({})));
    std::string text;
    EXPECT_TRUE(eventually([&] {
        text = ws.windowText(ws.findWindow("Winamp v2.x", nullptr));
        return !text.empty();
    }));
    EXPECT_EQ(text.rfind("4. ", 0), 0u) << text;
    command(ws, ws.findWindow("Winamp v2.x", nullptr), 40048);
    EXPECT_EQ(callsStartingWith(paused.log(), QStringLiteral("Player.Next")), 1);
    EXPECT_EQ(callsStartingWith(hung.log(), QStringLiteral("Player.Next")), 0);

    ASSERT_TRUE(paused.kill());
    EXPECT_TRUE(eventually([&] {
        const WindowHandle w = ws.findWindow("Winamp v2.x", nullptr);
        return w != 0 && ws.windowText(w).empty();
    })) << "alone, the hung player is Winamp, showing nothing";
}

} // namespace
