// Stream figures from the track's own file, for players that publish none: small audio files
// are made with sox at test time (FLAC, Ogg Vorbis, MP3), read by TagLib directly and through
// the bridge against pelox-testplayer publishing file:// URLs; a player that publishes figures
// wins, and a stream, a missing file or one that is no audio keeps 0. Also: a player that
// announces no Volume change still steps once per press, from what was set last.
#include "TrackFileFigures.h"
#include "MprisPlayers.h"
#include "MprisTestSupport.h"

#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace {

const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// One second of a tone at this rate and channel count, in the format the name's suffix gives.
bool makeTone(const QString &path, int rate, int channels, const QStringList &encoding = {})
{
    QProcess sox;
    sox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sox.start(QStringLiteral("sox"),
        QStringList { QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate),
            QStringLiteral("-c"), QString::number(channels) }
            + encoding
            + QStringList { path, QStringLiteral("synth"), QStringLiteral("1"),
                QStringLiteral("sine"), QStringLiteral("440") });
    return sox.waitForFinished(30000) && sox.exitStatus() == QProcess::NormalExit
        && sox.exitCode() == 0 && QFile::exists(path);
}

// Whether this sox can write MP3 (libsox-fmt-mp3 with LAME).
bool soxWritesMp3(const QString &dir)
{
    return makeTone(dir + QStringLiteral("/probe.mp3"), 8000, 1);
}

class TrackFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(makeTone(flac, 44100, 2)) << "sox is in the test packages";
        ASSERT_TRUE(makeTone(ogg, 22050, 1));
        QFile text(notAudio);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a sound\n");
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    }

    QTemporaryDir m_dir;
    const QString flac = m_dir.filePath(QStringLiteral("tone.flac"));
    const QString ogg = m_dir.filePath(QStringLiteral("tone.ogg"));
    const QString notAudio = m_dir.filePath(QStringLiteral("notes.flac"));
    const QString fifo = m_dir.filePath(QStringLiteral("pipe.flac"));
};

TEST_F(TrackFiles, TagLibReadsTheFiguresOfEachFormat)
{
    struct Row
    {
        QString path;
        int sampleRate, channels;
        bool hasBitRate;
    };
    std::vector<Row> rows = {
        { flac, 44100, 2, true }, { ogg, 22050, 1, true }, { notAudio, 0, 0, false },
        { m_dir.filePath(QStringLiteral("missing.flac")), 0, 0, false },
        { fifo, 0, 0, false }, // would block a read for good
    };
    const QString mp3 = m_dir.filePath(QStringLiteral("tone.mp3"));
    if (soxWritesMp3(m_dir.path())
        && makeTone(mp3, 48000, 2, { QStringLiteral("-C"), QStringLiteral("128") }))
        rows.push_back({ mp3, 48000, 2, true });
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        const TrackFileFigures::Figures f = TrackFileFigures::readFile(row.path);
        EXPECT_EQ(f.sampleRateHz, row.sampleRate);
        EXPECT_EQ(f.channels, row.channels);
        EXPECT_EQ(f.bitRateKbps > 0, row.hasBitRate) << f.bitRateKbps;
    }
    if (rows.size() == 5) {
        EXPECT_EQ(TrackFileFigures::readFile(mp3).bitRateKbps, 128);
    }
}

TEST_F(TrackFiles, UrlsAreReadOnceOffTheCallersThreadAndOnlyLocalFiles)
{
    TrackFileFigures figures;
    TrackFileFigures::Figures f;
    EXPECT_TRUE(figures.figuresOf(QStringLiteral("http://radio.example/stream.ogg"), f));
    EXPECT_EQ(f.sampleRateHz + f.channels + f.bitRateKbps, 0);
    const QString url = QUrl::fromLocalFile(flac).toString();
    EXPECT_TRUE(eventually([&] { return figures.figuresOf(url, f); }));
    EXPECT_EQ(f.sampleRateHz, 44100);
    EXPECT_EQ(f.channels, 2);
    // Kept: the file is not read again, even once it is gone.
    ASSERT_TRUE(QFile::remove(flac));
    EXPECT_TRUE(figures.figuresOf(url, f));
    EXPECT_EQ(f.sampleRateHz, 44100);

    // A caller that may wait gets a new file's figures from its first call.
    const QString oggUrl = QUrl::fromLocalFile(ogg).toString();
    EXPECT_TRUE(figures.figuresOf(oggUrl, f, std::chrono::seconds(10)));
    EXPECT_EQ(f.sampleRateHz, 22050);
    EXPECT_EQ(f.channels, 1);
}

// The stream figures of the music player's snapshot (sample rate in kHz, bit rate in kbit/s,
// channels) for a player that publishes none, track after track, and for one that does.
TEST_F(TrackFiles, ThePlayersTakeTheTracksFileUnlessThePlayerPublishesFigures)
{
    const QStringList urls = { QStringLiteral("--url"), flac, QStringLiteral("--url"), ogg,
        QStringLiteral("--url"), QStringLiteral("http://radio.example/live"),
        QStringLiteral("--url"), m_dir.filePath(QStringLiteral("missing.flac")) };
    TestPlayerProcess plain(uniqueName("files"), QStringList { QStringLiteral("--plain") } + urls);
    ASSERT_TRUE(plain.start());
    MprisBridge bridge(optionsWith({ { "Linux/Player", plain.name() } }));
    const std::unique_ptr<PlayerSet> players = makeMprisPlayers(bridge);
    Player &music = players->player(PlayerRole::Music);
    const auto snapshot = [&] {
        music.find();
        return music.snapshot();
    };
    const struct
    {
        const char *what;
        std::int32_t sampleRate, channels;
        bool hasBitRate;
    } tracks[] = {
        { "FLAC", 44, 2, true },
        { "Ogg Vorbis", 22, 1, true },
        { "a stream", 0, 0, false },
        { "a missing file", 0, 0, false },
    };
    for (const auto &t : tracks) {
        SCOPED_TRACE(t.what);
        if (t.sampleRate) {
            EXPECT_TRUE(eventually([&] { return snapshot().sampleRate == t.sampleRate; }))
                << snapshot().sampleRate;
        } else {
            QThread::msleep(200); // a read, were there one, would be done by now
            EXPECT_EQ(snapshot().sampleRate, 0);
        }
        const PlayerSnapshot s = snapshot();
        EXPECT_EQ(s.channels, t.channels);
        EXPECT_EQ(s.bitRate > 0, t.hasBitRate) << s.bitRate;
        music.perform(PlayerAction::Next);
    }

    // Track 1 of the test player publishes 44.1 kHz, 192 kbit/s, stereo; its file (Ogg Vorbis,
    // 22 kHz, mono) is not asked.
    TestPlayerProcess publishing(uniqueName("publishes"), { QStringLiteral("--url"), ogg });
    ASSERT_TRUE(publishing.start());
    MprisBridge published(optionsWith({ { "Linux/Player", publishing.name() } }));
    const std::unique_ptr<PlayerSet> others = makeMprisPlayers(published);
    Player &other = others->player(PlayerRole::Music);
    ASSERT_TRUE(eventually([&] {
        other.find();
        return other.snapshot().sampleRate != 0;
    }));
    QThread::msleep(200);
    const PlayerSnapshot s = other.snapshot();
    EXPECT_EQ(s.sampleRate, 44);
    EXPECT_EQ(s.bitRate, 192);
    EXPECT_EQ(s.channels, 2);
}

// A player that announces no Volume change: three presses of volume down are three steps, each
// from the volume set before, not three times the first step.
TEST(SilentVolumePlayer, EachPressStepsFromWhatWasSetLast)
{
    TestPlayerProcess music(uniqueName("quietvolume"), { QStringLiteral("--no-volume-signal") });
    ASSERT_TRUE(music.start());
    MprisBridge bridge(optionsWith({ { "Linux/MediaPlayer", music.name() } }));
    const std::unique_ptr<PlayerSet> players = makeMprisPlayers(bridge);
    Player &player = players->player(PlayerRole::MediaPlayer);
    ASSERT_TRUE(mirrored(player));
    const int before = music.log().size();
    for (int i = 0; i < 3; ++i)
        player.perform(PlayerAction::VolumeDown);
    const QStringList written = music.log().mid(before);
    ASSERT_EQ(written.size(), 3) << written.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(written[i].startsWith(QLatin1String("Set Player.Volume "))) << i;
        EXPECT_NEAR(
            written[i].section(QLatin1Char(' '), 2).toDouble(), (239 - 16 * i) / 255.0, 1e-4)
            << i;
    }
    EXPECT_NEAR(
        music.property(PlayerInterface, QStringLiteral("Volume")).toDouble(), 207 / 255.0, 1e-6);
}

} // namespace
