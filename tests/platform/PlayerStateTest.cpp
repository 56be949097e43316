// PlayerState without D-Bus, with the time given: the position between reads (extrapolated while
// playing, held otherwise, reset by a new track, Stopped or a seek), the track count of players
// without an index, and the track list edits of the TrackList signals.
#include "PlayerState.h"

#include <gtest/gtest.h>

namespace {
using Clock = PlayerState::Clock;
using std::chrono::milliseconds;

QVariantMap track(const char *id, qlonglong lengthUs = 200000000)
{
    return { { QStringLiteral("mpris:trackid"), QString::fromLatin1(id) },
        { QStringLiteral("mpris:length"), lengthUs },
        { QStringLiteral("xesam:title"), QString::fromLatin1(id) } };
}

QVariantMap status(const char *s)
{
    return { { QStringLiteral("PlaybackStatus"), QString::fromLatin1(s) } };
}

// A player read in full at t0: track "a", Playing at 10 s, rate 1.
PlayerState playingAt10s(Clock::time_point t0)
{
    PlayerState p(QStringLiteral(":1.7"), 1);
    p.applyPlayer(
        { { QStringLiteral("Metadata"), track("a") },
            { QStringLiteral("PlaybackStatus"), QStringLiteral("Playing") },
            { QStringLiteral("Rate"), 1.0 }, { QStringLiteral("Position"), qlonglong(10000000) } },
        t0);
    return p;
}

TEST(PlayerState, PositionBetweenReads)
{
    const Clock::time_point t0 {};
    struct Step
    {
        const char *what;
        long long atMs; // time of the change, and of the reading after it
        QVariantMap properties; // empty: none
        qint64 seekedUs; // -1: none
        qint64 expectedMs;
    };
    const Step steps[] = {
        { "advances while playing", 2500, {}, -1, 12500 },
        { "held from the pause", 2500, status("Paused"), -1, 12500 },
        { "still held later", 9000, {}, -1, 12500 },
        { "resumes where it was", 9000, status("Playing"), -1, 12500 },
        { "advances again", 10000, {}, -1, 13500 },
        { "twice as fast at rate 2", 10000, { { QStringLiteral("Rate"), 2.0 } }, -1, 13500 },
        { "two seconds later", 11000, {}, -1, 15500 },
        { "a seek sets it", 11000, {}, 60000000, 60000 },
        { "a new track starts at 0", 12000, { { QStringLiteral("Metadata"), track("b") } }, -1, 0 },
        { "the same track again changes nothing", 13000,
            { { QStringLiteral("Metadata"), track("b") } }, -1, 2000 },
        { "a read corrects a drift", 13000, { { QStringLiteral("Position"), qlonglong(1500000) } },
            -1, 1500 },
        { "stopped is 0", 14000, status("Stopped"), -1, 0 },
        { "from stopped it starts at 0", 20000, status("Playing"), -1, 0 },
        { "never past the length", 900000, {}, -1, 200000 },
    };
    PlayerState p = playingAt10s(t0);
    for (const Step &s : steps) {
        const auto at = t0 + milliseconds(s.atMs);
        if (!s.properties.isEmpty())
            p.applyPlayer(s.properties, at);
        if (s.seekedUs >= 0)
            p.applyPosition(s.seekedUs, at);
        EXPECT_EQ(p.positionUs(at) / 1000, s.expectedMs) << s.what;
    }
}

TEST(PlayerState, IndexFromTrackListElseNumberElseCountedChanges)
{
    const Clock::time_point t0 {};
    PlayerState p = playingAt10s(t0);
    EXPECT_EQ(p.playlistIndex(), 0) << "nothing known: the first track seen is 0";
    p.applyPlayer({ { QStringLiteral("Metadata"), track("b") } }, t0);
    p.applyPlayer({ { QStringLiteral("Metadata"), track("c") } }, t0);
    p.applyPlayer({ { QStringLiteral("Metadata"), track("c") } }, t0);
    EXPECT_EQ(p.playlistIndex(), 2) << "two changes counted, a repeat is none";

    QVariantMap numbered = track("c");
    numbered.insert(QStringLiteral("xesam:trackNumber"), 7);
    p.applyPlayer({ { QStringLiteral("Metadata"), numbered } }, t0);
    EXPECT_EQ(p.playlistIndex(), 6);

    p.applyHasTrackList(true);
    p.applyTracks({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    EXPECT_EQ(p.playlistIndex(), 2);
    struct Edit
    {
        const char *added; // nullptr: removed
        const char *where; // after this one / the one removed
        int expected;
    };
    const Edit edits[] = {
        { "z", "/org/mpris/MediaPlayer2/TrackList/NoTrack", 3 }, // z a b c
        { "y", "a", 4 }, // z a y b c
        { nullptr, "a", 3 }, // z y b c
        { nullptr, "c", 6 }, // gone from the list: the track number again
    };
    for (const Edit &e : edits) {
        if (e.added)
            p.applyTrackAdded(QString::fromLatin1(e.added), QString::fromLatin1(e.where));
        else
            p.applyTrackRemoved(QString::fromLatin1(e.where));
        EXPECT_EQ(p.playlistIndex(), e.expected) << (e.added ? e.added : "removed ") << e.where;
    }
}

TEST(PlayerState, WindowTextFollowsEveryChange)
{
    const Clock::time_point t0 {};
    PlayerState p = playingAt10s(t0);
    EXPECT_EQ(p.windowText(), "1. a - Winamp");
    p.applyPlayer(status("Paused"), t0);
    EXPECT_EQ(p.windowText(), "1. a - Winamp [Paused]");
    p.applyPlayer({ { QStringLiteral("Metadata"), track("b") } }, t0);
    EXPECT_EQ(p.windowText(), "2. b - Winamp [Paused]");
    p.applyHasTrackList(true);
    p.applyTracks(
        { QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("b") });
    EXPECT_EQ(p.windowText(), "4. b - Winamp [Paused]");
}

TEST(PlayerState, NotLoadedUntilAFullRead)
{
    PlayerState p(QStringLiteral(":1.7"), 1);
    p.applyPlayer(status("Playing"), Clock::time_point {});
    EXPECT_FALSE(p.loaded()) << "a signal alone is not a picture of the player";
    EXPECT_TRUE(playingAt10s(Clock::time_point {}).loaded());
}
} // namespace
