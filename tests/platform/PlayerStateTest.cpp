// PlayerState without D-Bus, with the time given: the position between reads (extrapolated while
// playing, held otherwise, reset by a new track, Stopped or a seek), the track count of players
// without an index, the track list edits of the TrackList signals, and the checks on the hostile
// numbers a player can send.
#include "PlayerState.h"
#include "PlayerNumbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {
using Clock = PlayerState::Clock;
using std::chrono::milliseconds;

// The id doubles as the title, so a test can tell from trackName() which track is current. The
// default length of 200000000 us is 200 s; it is the upper bound that the position and seek tests
// run into.
QVariantMap track(const char *id, qlonglong lengthUs = 200000000)
{
    // QStringLiteral takes only a literal, so the id passed in at run time goes through
    // fromLatin1.
    return { { QStringLiteral("mpris:trackid"), QString::fromLatin1(id) },
        { QStringLiteral("mpris:length"), lengthUs },
        { QStringLiteral("xesam:title"), QString::fromLatin1(id) } };
}

// A change of the status alone, with no other property in the map: rate, position and track have
// to come from what was applied before.
QVariantMap status(const char *s)
{
    return { { QStringLiteral("PlaybackStatus"), QString::fromLatin1(s) } };
}

// A player read in full at t0: track "a", Playing at 10 s, rate 1.
PlayerState playingAt10s(Clock::time_point t0)
{
    PlayerState p(QStringLiteral(":1.7"), 1);
    // Metadata, status, rate and position arrive in one call with one time, which gives later
    // readings a known base: 10000000 us at t0. NotLoadedUntilAFullRead also relies on this call
    // being enough for loaded().
    p.applyPlayer(
        { { QStringLiteral("Metadata"), track("a") },
            { QStringLiteral("PlaybackStatus"), QStringLiteral("Playing") },
            { QStringLiteral("Rate"), 1.0 }, { QStringLiteral("Position"), qlonglong(10000000) } },
        t0);
    return p;
}

TEST(PlayerState, PositionBetweenReads)
{
    // The clock's epoch serves as the start. Every time is passed in as t0 plus an offset, so
    // nothing sleeps and the results don't depend on how fast the test runs.
    const Clock::time_point t0 {};
    // One change and the reading at that same instant. A row with neither properties nor a seek
    // only lets time pass.
    struct Step
    {
        const char *what;
        long long atMs; // time of the change, and of the reading after it
        QVariantMap properties; // empty: none
        qint64 seekedUs; // -1: none
        qint64 expectedMs;
    };
    // The rows share one player, so each starts from the state the previous ones left, and moving
    // or inserting one shifts the numbers after it. Rate 2, for example, stays in force over the
    // track change: track "b" starts at 12000 and reads 2000 ms one second later. In the last row
    // 880 s at rate 2 would be 1760 s, which the track's length cuts to 200 s.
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
        // Change and reading share this time, so a change of status or rate must show the position
        // reached so far: at 10000 the new rate still reads 13500, and only the second after it
        // counts double, giving 15500.
        const auto at = t0 + milliseconds(s.atMs);
        if (!s.properties.isEmpty())
            p.applyPlayer(s.properties, at);
        // Zero would be a valid seek target, hence -1 as the mark for no seek.
        if (s.seekedUs >= 0)
            p.applyPosition(s.seekedUs, at);
        // The state counts in microseconds and the table in milliseconds; the division drops any
        // fraction of a millisecond.
        EXPECT_EQ(p.positionUs(at) / 1000, s.expectedMs) << s.what;
    }
}

// Takes the three sources of the index in rising order of precedence, with "c" as the current
// track from the second change on, and at the end drops back from the list to the track number.
TEST(PlayerState, IndexFromTrackListElseNumberElseCountedChanges)
{
    const Clock::time_point t0 {};
    PlayerState p = playingAt10s(t0);
    EXPECT_EQ(p.playlistIndex(), 0) << "nothing known: the first track seen is 0";
    p.applyPlayer({ { QStringLiteral("Metadata"), track("b") } }, t0);
    p.applyPlayer({ { QStringLiteral("Metadata"), track("c") } }, t0);
    p.applyPlayer({ { QStringLiteral("Metadata"), track("c") } }, t0);
    EXPECT_EQ(p.playlistIndex(), 2) << "two changes counted, a repeat is none";

    // Same track id as before, so this is no further change. The number counts from 1 and the
    // index from 0: 7 gives 6, which replaces the counted 2.
    QVariantMap numbered = track("c");
    numbered.insert(QStringLiteral("xesam:trackNumber"), 7);
    p.applyPlayer({ { QStringLiteral("Metadata"), numbered } }, t0);
    EXPECT_EQ(p.playlistIndex(), 6);

    p.applyHasTrackList(true);
    // "c" is third in this list, so the index becomes 2 although the track number 7 is still
    // known.
    p.applyTracks({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    EXPECT_EQ(p.playlistIndex(), 2);
    struct Edit
    {
        const char *added; // nullptr: removed
        const char *where; // after this one / the one removed
        int expected;
    };
    // The edits build on each other, and the expected value is the place of "c" after each one.
    // The NoTrack path in the first row stands for "after nothing", so "z" goes to the front and
    // moves "c" from 2 to 3.
    const Edit edits[] = {
        { "z", "/org/mpris/MediaPlayer2/TrackList/NoTrack", 3 }, // z a b c
        { "y", "a", 4 }, // z a y b c
        { nullptr, "a", 3 }, // z y b c
        { nullptr, "c", 6 }, // gone from the list: the track number again
    };
    for (const Edit &e : edits) {
        // A null id selects removal, and then the second field names the track to remove instead
        // of the one to insert after.
        if (e.added)
            p.applyTrackAdded(QString::fromLatin1(e.added), QString::fromLatin1(e.where));
        else
            p.applyTrackRemoved(QString::fromLatin1(e.where));
        EXPECT_EQ(p.playlistIndex(), e.expected) << (e.added ? e.added : "removed ") << e.where;
    }
}

// Checks the getters after each single change, so that a value kept from before the change would
// show up at once.
TEST(PlayerState, NameAndPlaceFollowEveryChange)
{
    const Clock::time_point t0 {};
    PlayerState p = playingAt10s(t0);
    EXPECT_EQ(p.trackName(), "a");
    EXPECT_EQ(p.playlistIndex(), 0);
    // Only the status changes here; the track count must not move, or the index below would not be
    // 1.
    p.applyPlayer(status("Paused"), t0);
    EXPECT_EQ(p.playbackStatus(), "Paused");
    p.applyPlayer({ { QStringLiteral("Metadata"), track("b") } }, t0);
    EXPECT_EQ(p.trackName(), "b");
    EXPECT_EQ(p.playlistIndex(), 1);
    p.applyHasTrackList(true);
    // The track stays "b" and only the list is new: its place there, 3, takes over from the
    // counted 1.
    p.applyTracks(
        { QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("b") });
    EXPECT_EQ(p.playlistIndex(), 3);
}

TEST(PlayerState, NotLoadedUntilAFullRead)
{
    PlayerState p(QStringLiteral(":1.7"), 1);
    p.applyPlayer(status("Playing"), Clock::time_point {});
    EXPECT_FALSE(p.loaded()) << "a signal alone is not a picture of the player";
    // The counterpart: the same player counts as loaded once metadata, status, rate and position
    // have been applied.
    EXPECT_TRUE(playingAt10s(Clock::time_point {}).loaded());
}
// Every number is checked where it enters: not a number or not finite leaves the value as it was,
// out of range is brought into range (times, volume, rate) or counts as unknown (stream figures,
// track numbers). Each row starts from a player read in full (Playing at 0, volume 0.5, rate 1,
// no length) and applies its properties, then reads 1 s later.
TEST(PlayerState, HostileNumbersAreCheckedWhereTheyEnter)
{
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    // Kept as a 64-bit integer, because a double can't hold 2^63 - 1 exactly.
    constexpr qlonglong Max64 = std::numeric_limits<qlonglong>::max();
    constexpr qint64 MaxUs = PlayerNumbers::MaxTimeUs;
    // The metadata entries are part of the first full read, while the properties come in a second
    // call on top of it. Bad values are thus tried both as first values and as replacements of
    // good ones.
    struct Row
    {
        const char *what;
        QVariantMap properties;
        QVariantMap metadata; // entries added to the track's
        qint64 positionUs; // 1 s later
        double volume;
        qint64 lengthUs;
        qint64 bitRate; // stream figure 1
        int playlistIndex;
    };
    // Builds a map of one entry and serves both columns, player properties and track metadata.
    const auto props = [](const char *name, const QVariant &value) {
        return QVariantMap { { QString::fromLatin1(name), value } };
    };
    // An ignored or unknown value leaves 1000000 us, the one second played from 0. A position of
    // -2^63 gives the same result by becoming 0 first, while a negative rate reads 0 because
    // nothing advances.
    const Row rows[] = {
        { "sane values pass", {}, props("xesam:audioBitrate", 320000), 1000000, 0.5, 0, 320000, 0 },
        { "position 2^63 - 1 saturates", props("Position", Max64), {}, MaxUs, 0.5, 0, 0, 0 },
        { "position -2^63 is 0", props("Position", std::numeric_limits<qlonglong>::min()), {},
            1000000, 0.5, 0, 0, 0 },
        { "position 1e300 saturates", props("Position", 1e300), {}, MaxUs, 0.5, 0, 0, 0 },
        { "position NaN is ignored", props("Position", NaN), {}, 1000000, 0.5, 0, 0, 0 },
        { "a huge rate saturates",
            { { QStringLiteral("Rate"), 1e308 }, { QStringLiteral("Position"), Max64 / 2 } }, {},
            MaxUs, 0.5, 0, 0, 0 },
        { "rate NaN is ignored", props("Rate", NaN), {}, 1000000, 0.5, 0, 0, 0 },
        { "a negative rate holds the position", props("Rate", -3.0), {}, 0, 0.5, 0, 0, 0 },
        { "volume NaN is ignored", props("Volume", NaN), {}, 1000000, 0.5, 0, 0, 0 },
        { "volume infinite is ignored", props("Volume", Infinity), {}, 1000000, 0.5, 0, 0, 0 },
        { "volume as text is no number", props("Volume", QStringLiteral("nan")), {}, 1000000, 0.5,
            0, 0, 0 },
        { "volume 7 is 1", props("Volume", 7.0), {}, 1000000, 1.0, 0, 0, 0 },
        { "volume -5 is 0", props("Volume", -5.0), {}, 1000000, 0.0, 0, 0, 0 },
        { "length 2^63 - 1 saturates", {}, props("mpris:length", Max64), 1000000, 0.5, MaxUs, 0,
            0 },
        { "length 1e300 saturates", {}, props("mpris:length", 1e300), 1000000, 0.5, MaxUs, 0, 0 },
        { "length NaN is unknown", {}, props("mpris:length", NaN), 1000000, 0.5, 0, 0, 0 },
        { "a 43-bit bit rate is unknown", {}, props("xesam:audioBitrate", qlonglong(6059439520000)),
            1000000, 0.5, 0, 0, 0 },
        { "a bit rate of -inf is unknown", {}, props("xesam:audioBitrate", -Infinity), 1000000, 0.5,
            0, 0, 0 },
        { "a track number of 2^40 is none", {}, props("xesam:trackNumber", qlonglong(1) << 40),
            1000000, 0.5, 0, 0, 0 },
        { "a track number of 7 gives index 6", {}, props("xesam:trackNumber", 7), 1000000, 0.5, 0,
            0, 6 },
    };
    const Clock::time_point t0 {};
    for (const Row &row : rows) {
        // A new player for each row, so that a volume or rate taken over in one row can't reach
        // the next.
        PlayerState p(QStringLiteral(":1.7"), 1);
        // No length is given here, so an oversized position is held by MaxTimeUs and not by the
        // end of a track.
        QVariantMap metadata { { QStringLiteral("mpris:trackid"), QStringLiteral("/t/1") } };
        metadata.insert(row.metadata);
        p.applyPlayer({ { QStringLiteral("Metadata"), metadata },
                          { QStringLiteral("PlaybackStatus"), QStringLiteral("Playing") },
                          { QStringLiteral("Volume"), 0.5 }, { QStringLiteral("Rate"), 1.0 },
                          { QStringLiteral("Position"), qlonglong(0) } },
            t0);
        // For rows that test metadata this map is empty, and applying it must change nothing.
        p.applyPlayer(row.properties, t0);
        const auto later = t0 + milliseconds(1000);
        EXPECT_EQ(p.positionUs(later), row.positionUs) << row.what;
        // Exact comparison works for these doubles, since 0, 0.5 and 1 have exact binary forms.
        EXPECT_EQ(p.volume(), row.volume) << row.what;
        EXPECT_EQ(p.lengthUs(), row.lengthUs) << row.what;
        EXPECT_EQ(p.streamFigure(1), row.bitRate) << row.what;
        EXPECT_EQ(p.playlistIndex(), row.playlistIndex) << row.what;
    }
}

// A seek enters through applyPosition() and not through the property map, so its bounds are tested
// separately.
TEST(PlayerState, SeekedIsBoundedToo)
{
    PlayerState p = playingAt10s(Clock::time_point {});
    // Setting and reading use the same time point, so no playing time is added and the result is
    // the bounded value itself: 200000000 us, the default length from track().
    p.applyPosition(std::numeric_limits<qint64>::max(), Clock::time_point {});
    EXPECT_EQ(p.positionUs(Clock::time_point {}), 200000000) << "at most the length";
    p.applyPosition(-5, Clock::time_point {});
    EXPECT_EQ(p.positionUs(Clock::time_point {}), 0);
}
} // namespace
