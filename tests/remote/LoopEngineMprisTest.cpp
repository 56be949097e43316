// LoopEngine driven directly (EngineRun.h) with the Linux players, on a private bus with
// pelox-testplayer: the title line is written again for a new track, for the same player started
// again on the same track, and for another player on the same playlist position with the same
// title; a cycle with nothing new writes none.
#include "EngineRun.h"
#include "MprisPlayers.h"
#include "MprisTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

struct Bus
{
    MprisBridge bridge { optionsWith({}) };
    // A set of players beside the engine's own, to see when the mirror has taken a change in.
    std::unique_ptr<PlayerSet> probe = makeMprisPlayers(bridge);
    std::vector<std::unique_ptr<TestPlayerProcess>> players;

    TestPlayerProcess &start(const char *stem, const QStringList &arguments = {})
    {
        players.push_back(std::make_unique<TestPlayerProcess>(uniqueName(stem), arguments));
        EXPECT_TRUE(players.back()->start());
        return *players.back();
    }
    PlayerSnapshot followed()
    {
        Player &music = probe->player(PlayerRole::Music);
        music.find();
        return music.snapshot();
    }
    bool until(const std::function<bool(const PlayerSnapshot &)> &done)
    {
        return eventually([&] { return done(followed()); });
    }
};

TEST(LoopEngineOnTheBus, TheTitleLineIsWrittenForEveryNewTrackOrPlayer)
{
    struct Row
    {
        const char *name;
        std::function<void(Bus &)> setUp; // the players, before the first cycle
        std::function<void(Bus &)> change; // between the second and the third cycle
        bool rewritten;
    };
    const QStringList onTrack2 = { QStringLiteral("--track"), QStringLiteral("2") };
    const Row rows[] = {
        { "nothing new", [](Bus &bus) { bus.start("same"); }, [](Bus &) {}, false },
        { "the next track", [](Bus &bus) { bus.start("next"); },
            [](Bus &bus) {
                const std::string before = bus.followed().title;
                ASSERT_TRUE(bus.players[0]->call(PlayerInterface, QStringLiteral("Next")));
                ASSERT_TRUE(bus.until([&](const PlayerSnapshot &s) { return s.title != before; }));
            },
            true },
        { "the same player started again on the same track", [](Bus &bus) { bus.start("again"); },
            [](Bus &bus) {
                const std::string before = bus.followed().trackIdentity;
                ASSERT_TRUE(bus.players[0]->kill());
                ASSERT_TRUE(bus.players[0]->start());
                ASSERT_TRUE(bus.until([&](const PlayerSnapshot &s) {
                    return !s.trackIdentity.empty() && s.trackIdentity != before;
                }));
            },
            true },
        { "another player on the same position, with the same title",
            [&](Bus &bus) {
                bus.start("first", onTrack2);
                bus.start("second", onTrack2 + QStringList { "--status", "Paused" });
            },
            [](Bus &bus) {
                ASSERT_TRUE(bus.players[1]->call(PlayerInterface, QStringLiteral("Play")));
                const std::string second = bus.players[1]->name().toStdString();
                ASSERT_TRUE(bus.until([&](const PlayerSnapshot &s) { return s.name == second; }));
            },
            true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Bus bus;
        row.setUp(bus);
        ASSERT_TRUE(bus.until([](const PlayerSnapshot &s) { return !s.title.empty(); }));
        EngineRun run(makeMprisPlayers(bus.bridge));
        run.run(3, [&](int cycle) {
            if (cycle == 3)
                row.change(bus);
        });
        EXPECT_EQ(run.titlesOfCycle(1).size(), 1u);
        EXPECT_TRUE(run.titlesOfCycle(2).empty());
        EXPECT_EQ(run.titlesOfCycle(3).size(), row.rewritten ? 1u : 0u);
    }
}

} // namespace
