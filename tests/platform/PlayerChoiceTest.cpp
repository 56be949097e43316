// The choice of the followed player among the mirror's, without a bus: a name given picks its
// player; without one the most recently active is followed, before any activity the playing one.
#include "PlayerChoice.h"

#include <gtest/gtest.h>

namespace {

MprisMirror::Summary player(PlayerHandle handle, const char *suffix, bool playing,
    std::uint64_t activity, bool answered = true)
{
    return { handle, QLatin1String(MprisBus::BusNamePrefix) + QLatin1String(suffix), playing,
        answered, activity };
}

TEST(PlayerChoice, FollowsTheNamedElseTheMostRecentlyActivePlayer)
{
    struct Row
    {
        const char *name;
        std::vector<MprisMirror::Summary> players;
        const char *wanted;
        PlayerHandle chosen;
    };
    const Row rows[] = {
        { "none", {}, "", 0 },
        { "three idle: the first by name",
            { player(1, "cmus", false, 0), player(2, "mpv", false, 0), player(3, "vlc", false, 0) },
            "", 1 },
        { "before any activity, the playing one",
            { player(1, "cmus", false, 0), player(2, "mpv", true, 0), player(3, "vlc", false, 0) },
            "", 2 },
        // cmus played first (1), vlc was then played from its window (3) and mpv paused: vlc
        // is followed, although mpv still plays.
        { "three players, one made active last",
            { player(1, "cmus", false, 1), player(2, "mpv", true, 2), player(3, "vlc", true, 3) },
            "", 3 },
        { "a command sent makes a paused player the one followed",
            { player(1, "cmus", false, 4), player(2, "mpv", true, 2), player(3, "vlc", true, 3) },
            "", 1 },
        { "one that never answered only when no other has",
            { player(1, "cmus", false, 0), player(2, "hung", true, 9, false) }, "", 1 },
        { "a name picks its player whatever the activity",
            { player(1, "cmus", false, 0), player(2, "mpv", true, 2), player(3, "vlc", true, 3) },
            "cmus", 1 },
        { "a name picks an instance of it",
            { player(1, "cmus", false, 0), player(5, "vlc.instance42", false, 0) }, "vlc", 5 },
        { "a name no player has picks none", { player(1, "cmus", true, 1) }, "vlc", 0 },
    };
    for (const Row &row : rows)
        EXPECT_EQ(choosePlayer(row.players, QLatin1String(row.wanted)), row.chosen) << row.name;
}

} // namespace
