// LoopEngine driven directly on the test's thread (EngineRun.h) with a fake player set: no thread,
// no pseudo-terminal. What is checked is what the unit received: the title lines written as the
// followed track changes, and the volume wedge and the window's volume as the player tells it.
#include "EngineRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class FakePlayer final : public Player
{
public:
    void find() override { }
    bool isFound() const override { return state.found; }
    void perform(PlayerAction action) override { actions.push_back(action); }
    void setVolume(std::int32_t) override { }
    PlayerSnapshot snapshot() override { return state; }
    std::int32_t volume() override { return state.volume; }

    PlayerSnapshot state;
    std::vector<PlayerAction> actions;
};

class FakePlayers final : public PlayerSet
{
public:
    Player &player(PlayerRole role) override { return players[static_cast<int>(role)]; }
    FakePlayer players[PlayerRoles];
};

// An engine run over a fake player set.
struct FakeRun
{
    FakeRun()
        : fakes(new FakePlayers)
        , run(std::unique_ptr<PlayerSet>(fakes))
    {
    }
    FakePlayer &music() { return fakes->players[0]; }

    FakePlayers *fakes; // owned by the engine
    EngineRun run;
};

PlayerSnapshot track(const std::string &identity, const std::string &title, int number = 2)
{
    PlayerSnapshot s;
    s.found = true;
    s.trackIdentity = identity;
    s.title = title;
    s.trackNumber = number;
    s.status = StatusPlaying;
    s.positionMs = 1000;
    s.lengthS = 200;
    return s;
}

// Three cycles: the first shows `before` (every screen begins with its title), the second shows it
// again (nothing to rewrite), the third shows `after`.
TEST(LoopEngineTitles, TheTitleLineFollowsTheTracksIdentityWhateverItsNumber)
{
    struct Row
    {
        const char *name;
        PlayerSnapshot before, after;
        bool rewritten;
    };
    PlayerSnapshot paused = track("vlc\n/t/1", "A - One");
    paused.status = StatusPaused;
    PlayerSnapshot noTrack = track("", "", 1);
    const Row rows[] = {
        { "the same track", track("vlc\n/t/1", "A - One"), track("vlc\n/t/1", "A - One"), false },
        { "the same track paused", track("vlc\n/t/1", "A - One"), paused, false },
        { "same number, new trackid", track("vlc\n/t/1", "A - One"),
            track("vlc\n/t/9", "B - Other"), true },
        { "same number and title, new url", track("vlc\n\nfile:///a.ogg\nT\nA", "A - T"),
            track("vlc\n\nfile:///b.ogg\nT\nA", "A - T"), true },
        { "no track, then the first", noTrack, track("vlc\n/t/1", "A - One", 1), true },
        { "another player on the same number", track(":1.5\n/t/1", "A - One"),
            track(":1.9\n/t/1", "A - One"), true },
        { "the same player started again", track(":1.5\n/t/1", "A - One"),
            track(":1.6\n/t/1", "A - One"), true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FakeRun fake;
        EngineRun &run = fake.run;
        run.run(3, [&](int cycle) { fake.music().state = cycle < 3 ? row.before : row.after; });
        EXPECT_EQ(run.titlesOfCycle(1), std::vector<std::string> { row.before.title });
        EXPECT_TRUE(run.titlesOfCycle(2).empty());
        EXPECT_EQ(run.titlesOfCycle(3),
            row.rewritten ? std::vector<std::string> { row.after.title }
                          : std::vector<std::string> {});
    }
}

// The player's own volume, wherever it was changed, is on the wedge and in the window within the
// cycle that sees it; muted shows 0.
TEST(LoopEngineVolume, TheWedgeAndTheWindowFollowThePlayersVolume)
{
    FakeRun fake;
    EngineRun &run = fake.run;
    const int volumes[] = { 127, 127, 200, 200, 64 };
    run.run(6, [&](int cycle) {
        fake.music().state = track("vlc\n/t/1", "A - One");
        fake.music().state.volume = volumes[std::min(cycle - 1, 4)];
        fake.music().state.muted = cycle == 6;
    });
    EXPECT_EQ(run.wedges(), (std::vector<int> { 127, 127, 200, 200, 64, 0 }));
    EXPECT_EQ(run.volumesHanded, (std::vector<int> { 127, 200, 64, 0 }));
}

} // namespace
