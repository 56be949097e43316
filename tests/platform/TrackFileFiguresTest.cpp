// Stream figures from the track's own file, for players that publish none: small audio files
// are made with sox at test time (FLAC, Ogg Vorbis, MP3), read by TagLib directly and through
// the bridge against pelox-testplayer publishing file:// URLs; a player that publishes figures
// wins, and a stream, a missing file or one that is no audio keeps 0. Also: a player that
// announces no Volume change still steps once per press, from what was set last.
#include "TrackFileFigures.h"
#include "MediaPlayerControl.h"
#include "MprisTestSupport.h"
#include "MprisWindowSystem.h"

#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");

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

// Winamp's queries 126 (0 sample rate in kHz, 1 bit rate in kbit/s, 2 channels) for a player
// that publishes no figures, track after track, and for one that does.
TEST_F(TrackFiles, TheBridgeAnswersFromTheTracksFileUnlessThePlayerPublishesFigures)
{
    const QStringList urls = { QStringLiteral("--url"), flac, QStringLiteral("--url"), ogg,
        QStringLiteral("--url"), QStringLiteral("http://radio.example/live"),
        QStringLiteral("--url"), m_dir.filePath(QStringLiteral("missing.flac")) };
    TestPlayerProcess plain(uniqueName("files"), QStringList { QStringLiteral("--plain") } + urls);
    ASSERT_TRUE(plain.start());
    MprisWindowSystem ws(optionsWith({ { "Linux/Player", plain.name() } }));
    const auto query = [&](std::uintptr_t wParam) {
        const WindowHandle w = ws.findWindow("Winamp v2.x", nullptr);
        return ws.sendMessage(w, WM_USER_MESSAGE, wParam, 126);
    };
    const struct
    {
        const char *what;
        std::intptr_t sampleRate, channels;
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
            EXPECT_TRUE(eventually([&] { return query(0) == t.sampleRate; })) << query(0);
        } else {
            QThread::msleep(200); // a read, were there one, would be done by now
            EXPECT_EQ(query(0), 0);
        }
        EXPECT_EQ(query(2), t.channels);
        EXPECT_EQ(query(1) > 0, t.hasBitRate) << query(1);
        ws.sendMessage(ws.findWindow("Winamp v2.x", nullptr), WM_COMMAND_MESSAGE, 40048, 0);
    }

    // Track 1 of the test player publishes 44.1 kHz, 192 kbit/s, stereo; its file (Ogg Vorbis,
    // 22 kHz, mono) is not asked.
    TestPlayerProcess publishing(uniqueName("publishes"), { QStringLiteral("--url"), ogg });
    ASSERT_TRUE(publishing.start());
    MprisWindowSystem published(optionsWith({ { "Linux/Player", publishing.name() } }));
    WindowHandle w = 0;
    ASSERT_TRUE(eventually([&] {
        w = published.findWindow("Winamp v2.x", nullptr);
        return w && published.sendMessage(w, WM_USER_MESSAGE, 0, 126) != 0;
    }));
    QThread::msleep(200);
    EXPECT_EQ(published.sendMessage(w, WM_USER_MESSAGE, 0, 126), 44);
    EXPECT_EQ(published.sendMessage(w, WM_USER_MESSAGE, 1, 126), 192);
    EXPECT_EQ(published.sendMessage(w, WM_USER_MESSAGE, 2, 126), 2);
}

// A player that announces no Volume change: three presses of volume down are three steps, each
// from the volume set before, not three times the first step.
TEST(SilentVolumePlayer, EachPressStepsFromWhatWasSetLast)
{
    TestPlayerProcess music(uniqueName("quietvolume"), { QStringLiteral("--no-volume-signal") });
    ASSERT_TRUE(music.start());
    MprisWindowSystem ws(optionsWith({ { "Linux/MediaPlayer", music.name() } }));
    ASSERT_TRUE(eventually([&] {
        MediaPlayerControl m(ws);
        return m.state == 1;
    }));
    MediaPlayerControl player(ws);
    const int before = music.log().size();
    for (int i = 0; i < 3; ++i)
        player.volumeDown();
    EXPECT_EQ(music.log().mid(before),
        (QStringList { QStringLiteral("Set Player.Volume 0.9375"),
            QStringLiteral("Set Player.Volume 0.875"),
            QStringLiteral("Set Player.Volume 0.8125") }));
    EXPECT_DOUBLE_EQ(music.property(Player, QStringLiteral("Volume")).toDouble(), 0.8125);
}

} // namespace
