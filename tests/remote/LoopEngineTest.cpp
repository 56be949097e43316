// LoopEngine driven directly on the test's thread: a fake player set and a LoopEvents that
// records what the loop hands out and ends the run after the cycles a test asks for, with the
// display unit emulated in-process (UnitInProcess.h): no thread, no pseudo-terminal. What is
// checked is what the unit received: the title lines written as the followed track changes, and
// the volume wedge and the window's volume as the player tells its volume.
#include "LoopEngine.h"
#include "DisplayUnit.h"
#include "EmulatedUnit.h"
#include "LoopEvents.h"
#include "SerialPort.h"
#include "UnitInProcess.h"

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

    PlayerSnapshot state;
    std::vector<PlayerAction> actions;
};

class FakePlayers final : public PlayerSet
{
public:
    Player &player(PlayerRole role) override { return players[static_cast<int>(role)]; }
    FakePlayer players[PlayerRoles];
};

// Runs `cycles` cycles; before cycle n (from 1) prepare(n) may change the players.
class EngineRun final : public LoopEvents
{
public:
    EngineRun()
    {
        auto players = std::make_unique<FakePlayers>();
        fakes = players.get();
        engine = std::make_unique<LoopEngine>(std::move(players), *this);
        unit_in_process::attach(unit);
        EXPECT_EQ(port.open(unit_in_process::PortName, 57600, true, 100), 1);
        engine->setPeriod(1);
        engine->setKeySampleMs(0);
        engine->attachPort(port);
    }

    void run(int cycles, const std::function<void(int)> &prepare)
    {
        m_cycles = cycles;
        m_prepare = prepare;
        m_prepare(1);
        engine->run(m_stop);
    }

    FakePlayer &music() { return fakes->players[0]; }

    // The title lines the unit was sent during cycle n (from 1).
    std::vector<std::string> titlesOfCycle(int n) const
    {
        const auto frames = unit.frames();
        const std::size_t from = n == 1 ? 0 : m_boundaries[n - 2];
        const std::size_t to
            = n - 1 < int(m_boundaries.size()) ? m_boundaries[n - 1] : frames.size();
        std::vector<std::string> titles;
        for (std::size_t i = from; i < to && i < frames.size(); ++i) {
            const auto &b = frames[i].bytes;
            if (frames[i].opcode == 'T' && b.size() > 7 && b[3] == 0 && b[4] == 0 && b[5] == 0) {
                std::string text(b.begin() + 6, b.end() - 1);
                titles.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
            }
        }
        return titles;
    }
    // The volume wedges ('b' frames) the unit was sent, in order.
    std::vector<int> wedges() const
    {
        std::vector<int> out;
        for (const auto &f : unit.frames())
            if (f.opcode == 'b')
                out.push_back(f.bytes[3]);
        return out;
    }

    std::vector<int> volumesHanded;

    // Each cycle's frames run from its paint to the next cycle's status: the boundary between
    // cycle n and n + 1 is taken at cycle n + 1's status line.
    void statusText(const std::string &) override
    {
        ++m_seen;
        if (m_seen > 1)
            m_boundaries.push_back(unit.frames().size());
        if (m_seen >= m_cycles)
            m_stop = true;
        else
            m_prepare(m_seen + 1); // the next cycle's snapshot sees it
    }
    void titleText(const std::string &) override { }
    void playerVolume(int volume) override { volumesHanded.push_back(volume); }
    void toggleVisibility() override { }
    void portLost(const std::string &, const std::string &) override { }
    void portRestored(const std::string &) override { }

    EmulatedUnit unit;
    SerialPort port;
    FakePlayers *fakes = nullptr;
    std::unique_ptr<LoopEngine> engine;

private:
    std::atomic<bool> m_stop { false };
    int m_cycles = 0;
    int m_seen = 0;
    std::function<void(int)> m_prepare;
    std::vector<std::size_t> m_boundaries;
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
        EngineRun run;
        run.run(3, [&](int cycle) { run.music().state = cycle < 3 ? row.before : row.after; });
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
    EngineRun run;
    const int volumes[] = { 127, 127, 200, 200, 64 };
    run.run(6, [&](int cycle) {
        run.music().state = track("vlc\n/t/1", "A - One");
        run.music().state.volume = volumes[std::min(cycle - 1, 4)];
        run.music().state.muted = cycle == 6;
    });
    EXPECT_EQ(run.wedges(), (std::vector<int> { 127, 127, 200, 200, 64, 0 }));
    EXPECT_EQ(run.volumesHanded, (std::vector<int> { 127, 200, 64, 0 }));
}

} // namespace
