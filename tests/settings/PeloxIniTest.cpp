// PELOX.INI: which of the three places wins, that the parsed copy is kept until the thing at the
// file's name changes (and is safe to read from several threads), that a change is taken only once
// it has settled, values as written, the raw key/value lines of one group, and the files that
// cannot be used: named on stderr with the reason, the built-in settings in use.
#include "PeloxIni.h"
#include "IniFile.h"
#include "SettingsScratch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ChangeTimeoutMs = 5000;

QString port()
{
    return peloxSetting(QStringLiteral("Serial/Port"), QStringLiteral("COM1")).toString();
}

// Asks for the port until it is expected or timeoutMs has passed; returns the last answer.
QString portOnceItIs(const QString &expected, int timeoutMs = ChangeTimeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QString value = port();
    while (value != expected && !deadline.hasExpired()) {
        QThread::msleep(10);
        value = port();
    }
    return value;
}

// What the process writes to its standard error while the capture lasts.
class StderrCapture
{
public:
    StderrCapture()
        : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        if (m_file)
            ::dup2(::fileno(m_file), 2);
    }
    ~StderrCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        if (m_file)
            std::fclose(m_file);
    }
    QString text() const
    {
        std::fflush(stderr);
        QByteArray all;
        if (!m_file)
            return {};
        std::rewind(m_file);
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;)
            all.append(buffer, qsizetype(n));
        return QString::fromLocal8Bit(all);
    }

private:
    std::FILE *m_file;
    int m_saved = -1;
};

// A PELOX.INI of the given size naming port "x".
QByteArray fileOfSize(std::int64_t size)
{
    QByteArray text = "[Serial]\nPort=x\n";
    return text + QByteArray(qsizetype(size) - text.size(), '\n');
}

// Removes whatever is at path: a file, a link, a FIFO or an empty folder.
void removeAnything(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0)
        ::rmdir(name.constData());
}

// Runs what as a user who may not read a file with no rights (root may read anything).
void asUserWithoutRights(const QString &folder, const std::function<void()> &what)
{
    if (::geteuid() != 0) {
        what();
        return;
    }
    constexpr uid_t Nobody = 65534;
    ::chmod(QFile::encodeName(folder).constData(), 0755); // so that the file is still found
    ASSERT_EQ(::seteuid(Nobody), 0);
    what();
    ASSERT_EQ(::seteuid(0), 0);
}

class PeloxIniTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_scratch.isValid()); }
    QString cwdIni() const { return m_scratch.cwdIni(); }
    QString userIni() const { return m_scratch.userIni(); }
    // Written long ago, as far as its time says: used at once.
    static bool write(const QString &path, const QByteArray &text)
    {
        return SettingsScratch::write(path, text, SettingsScratch::longAgo());
    }

    SettingsScratch m_scratch;
};

TEST_F(PeloxIniTest, CurrentDirectoryThenExecutableFolderThenUserConfiguration)
{
    const QString besideExe
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PELOX.INI"));
    EXPECT_EQ(peloxIniCandidates(), QStringList({ cwdIni(), besideExe, userIni() }));

    ASSERT_TRUE(write(cwdIni(), "[Serial]\nPort=/dev/from-cwd\n"));
    ASSERT_TRUE(write(besideExe, "[Serial]\nPort=/dev/from-exe\n[Keys]\nA=1\n"));
    ASSERT_TRUE(write(userIni(), "[Serial]\nPort=/dev/from-config\n[Keys]\nB=2\n"));
    struct Step
    {
        QString removeBefore;
        QString path;
        QString port;
        QString firstKey; // the file in use answers peloxIniGroup too, never a mix of files
    };
    const Step steps[] = {
        { {}, cwdIni(), QStringLiteral("/dev/from-cwd"), {} },
        { cwdIni(), besideExe, QStringLiteral("/dev/from-exe"), QStringLiteral("A") },
        { besideExe, userIni(), QStringLiteral("/dev/from-config"), QStringLiteral("B") },
        { userIni(), {}, QStringLiteral("COM1"), {} },
    };
    for (const Step &step : steps) {
        if (!step.removeBefore.isEmpty()) {
            ASSERT_TRUE(QFile::remove(step.removeBefore));
        }
        EXPECT_EQ(peloxIniPath(), step.path);
        // No file at all is a change seen only by looking: it settles in half a second.
        EXPECT_EQ(portOnceItIs(step.port), step.port);
        QString source = QStringLiteral("not filled in");
        const std::vector<PeloxIniEntry> keys = peloxIniGroup(QStringLiteral("Keys"), &source);
        EXPECT_EQ(keys.empty() ? QString() : keys.front().key, step.firstKey)
            << step.port.toStdString();
        EXPECT_EQ(source, step.path) << "the lines name the file they came from";
    }
}

TEST_F(PeloxIniTest, UserConfigurationDefaultsToDotConfigInHome)
{
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(m_scratch.config()));
    peloxIniLookAgain();
    const QString expected = QDir(m_scratch.config()).filePath(".config/pelox/PELOX.INI");
    ASSERT_TRUE(write(expected, "[Serial]\nPort=/dev/from-home\n"));
    EXPECT_EQ(peloxIniPath(), expected);
    EXPECT_EQ(port(), "/dev/from-home");
}

TEST_F(PeloxIniTest, FileIsReadAgainOnlyWhenItsTimeOrSizeChanges)
{
    const QDateTime t0 = SettingsScratch::longAgo();
    ASSERT_TRUE(SettingsScratch::write(cwdIni(), "[Serial]\nPort=AAAA\n", t0));
    EXPECT_EQ(port(), "AAAA");
    // Same size and same time: the parsed copy is kept, the new text is not read.
    ASSERT_TRUE(SettingsScratch::write(cwdIni(), "[Serial]\nPort=BBBB\n", t0));
    EXPECT_EQ(port(), "AAAA");
    EXPECT_EQ(peloxIniGroup(QStringLiteral("Serial")).at(0).value, "AAAA");
    // A new time: read again.
    ASSERT_TRUE(SettingsScratch::write(cwdIni(), "[Serial]\nPort=BBBB\n", t0.addSecs(1)));
    EXPECT_EQ(port(), "BBBB");
    EXPECT_EQ(peloxIniGroup(QStringLiteral("Serial")).at(0).value, "BBBB");
    // The same time again but another size: read again.
    ASSERT_TRUE(SettingsScratch::write(cwdIni(), "[Serial]\nPort=CCCCCC\n", t0.addSecs(1)));
    EXPECT_EQ(port(), "CCCCCC");
}

TEST_F(PeloxIniTest, ThreadsReadWhileTheFileIsReplaced)
{
    const auto replace = [this](const QByteArray &value, const QDateTime &when) {
        QSaveFile file(cwdIni());
        return file.open(QIODevice::WriteOnly) && file.write("[Serial]\nPort=" + value + "\n") > 0
            && file.flush() && file.setFileTime(when, QFileDevice::FileModificationTime)
            && file.commit();
    };
    const QDateTime t0 = QDateTime::currentDateTimeUtc().addSecs(-1000);
    ASSERT_TRUE(replace("one", t0));
    std::atomic<bool> stop { false };
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                const QString value = port();
                if (value != "one" && value != "three" && value != "final")
                    ++wrong;
            }
        });
    }
    for (int i = 1; i <= 200; ++i)
        ASSERT_TRUE(replace(i % 2 ? "three" : "one", t0.addSecs(i)));
    ASSERT_TRUE(replace("final", t0.addSecs(500)));
    stop = true;
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(wrong, 0) << "a reader saw a value no version of the file held";
    EXPECT_EQ(port(), "final");
}

TEST_F(PeloxIniTest, GroupLinesInFileOrderWithTheirNumbers)
{
    ASSERT_TRUE(write(cwdIni(),
        "Loose=before any header\r\n"
        "[Keys]\r\n"
        "; a comment\r\n"
        "0x02730C00 = 0x800F0420, 0x800F8420\r\n"
        "\r\n"
        "# another comment\r\n"
        "not a pair\r\n"
        "0x02730C00=0x1\r\n"
        "[Serial]\n"
        "Port=COM3\n"
        "[ Keys ]\n"
        "  0X027303FC=800f0421  \n"));
    const std::vector<PeloxIniEntry> keys = peloxIniGroup(QStringLiteral("Keys"));
    const PeloxIniEntry expected[] = {
        { QStringLiteral("0x02730C00"), QStringLiteral("0x800F0420, 0x800F8420"), 4, {} },
        { QStringLiteral("0x02730C00"), QStringLiteral("0x1"), 8, {} },
        { QStringLiteral("0X027303FC"), QStringLiteral("800f0421"), 12, {} },
    };
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].key, expected[i].key) << i;
        EXPECT_EQ(keys[i].value, expected[i].value) << i;
        EXPECT_EQ(keys[i].line, expected[i].line) << i;
    }
    const std::vector<PeloxIniEntry> general = peloxIniGroup(QStringLiteral("General"));
    ASSERT_EQ(general.size(), 1u);
    EXPECT_EQ(general[0].line, 1);
    EXPECT_EQ(peloxIniGroup(QStringLiteral("kEYS")).size(), std::size(expected))
        << "group names are compared without regard to case";
    EXPECT_TRUE(peloxIniGroup(QStringLiteral("Linux")).empty());
    EXPECT_EQ(port(), "COM3") << "the same file still answers settings";
}

// Commas, semicolons, quotes and an empty value are kept as written; the last of two lines wins;
// a key of [General] is found with or without its group.
TEST_F(PeloxIniTest, ValuesAreTakenAsWritten)
{
    ASSERT_TRUE(write(cwdIni(),
        "\xEF\xBB\xBF"
        "Language=fr\n"
        "[Serial]\n"
        "Port=first\n"
        "Port=/dev/serial/by-id/usb-A,B;C  \n"
        "[Linux]\n"
        "Player=\"vlc\" ; my player\n"
        "Tv=\n"
        "MediaPlayer = a=b\n"));
    const struct
    {
        const char *key;
        const char *value;
    } rows[] = {
        { "Serial/Port", "/dev/serial/by-id/usb-A,B;C" },
        { "Linux/Player", "\"vlc\" ; my player" },
        { "Linux/Tv", "" },
        { "Linux/MediaPlayer", "a=b" },
        { "General/Language", "fr" },
        { "Language", "fr" },
    };
    for (const auto &row : rows) {
        const QVariant value = peloxSetting(QLatin1String(row.key), QStringLiteral("missing"));
        EXPECT_EQ(value.toString(), QLatin1String(row.value)) << row.key;
    }
    EXPECT_EQ(peloxSetting(QStringLiteral("Linux/Missing"), 7).toInt(), 7);
}

// The buffer a reading starts with is sized by what the file claims: a file that claims less than
// it holds (as /proc's do) is still read whole, and one of exactly the largest size is taken.
TEST_F(PeloxIniTest, AFileIsReadWholeWhateverItsSizeClaims)
{
    const IniFileRead claimsNothing = readIniFile(QStringLiteral("/proc/self/status"), 1 << 20);
    ASSERT_TRUE(claimsNothing.problem.isEmpty()) << claimsNothing.problem.toStdString();
    ASSERT_EQ(claimsNothing.stamp.size, 0);
    EXPECT_GT(claimsNothing.bytes.size(), 200);
    EXPECT_TRUE(claimsNothing.bytes.startsWith("Name:"));
    EXPECT_TRUE(claimsNothing.bytes.contains("\nPid:"));
    EXPECT_TRUE(claimsNothing.bytes.endsWith('\n'));

    ASSERT_TRUE(write(cwdIni(), fileOfSize(PeloxIniMaxBytes)));
    const IniFileRead largest = readIniFile(cwdIni(), PeloxIniMaxBytes);
    EXPECT_TRUE(largest.problem.isEmpty()) << largest.problem.toStdString();
    EXPECT_EQ(largest.bytes.size(), PeloxIniMaxBytes);
    EXPECT_LT(largest.bytes.capacity(), PeloxIniMaxBytes + 4096)
        << "sized by the file, not doubled";
}

// Whatever is at the name and cannot be used is named with the reason; the built-in settings
// apply, and Pelox never waits on it.
TEST_F(PeloxIniTest, ThingsThatCannotBeUsedAreNamedAndTheBuiltInSettingsApply)
{
    const QByteArray path = QFile::encodeName(cwdIni());
    const struct
    {
        const char *what;
        std::function<bool()> make;
        const char *reason;
    } rows[] = {
        { "a sparse file of 8 GB",
            [&] {
                QFile file(cwdIni());
                return file.open(QIODevice::WriteOnly) && file.resize(qint64(8) << 30);
            },
            "is too large: 8589934592 bytes, more than the 1048576 a settings file may have" },
        { "one byte over the limit",
            [&] { return write(cwdIni(), fileOfSize(PeloxIniMaxBytes + 1)); },
            "is too large: 1048577 bytes, more than the 1048576 a settings file may have" },
        { "a FIFO", [&] { return ::mkfifo(path.constData(), 0644) == 0; },
            "is not a regular file but a FIFO" },
        { "a link to /dev/zero", [&] { return QFile::link("/dev/zero", cwdIni()); },
            "is not a regular file but a character device" },
        { "a folder", [&] { return QDir().mkdir(cwdIni()); },
            "is not a regular file but a folder" },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(write(cwdIni(), "[Serial]\nPort=before\n"));
        ASSERT_EQ(port(), "before");
        removeAnything(cwdIni());
        StderrCapture errors;
        ASSERT_TRUE(row.make());
        EXPECT_EQ(portOnceItIs("COM1"), "COM1");
        EXPECT_EQ(errors.text(),
            "pelox: settings file " + cwdIni() + " " + row.reason
                + "; the built-in settings apply\n");
        EXPECT_EQ(port(), "COM1") << "said once, and still refused";
        removeAnything(cwdIni());
    }
    ASSERT_TRUE(write(cwdIni(), fileOfSize(PeloxIniMaxBytes)));
    EXPECT_EQ(portOnceItIs("x"), "x") << "a file of the largest size is read";
}

TEST_F(PeloxIniTest, AFileThatCannotBeReadIsNamedWithTheReason)
{
    ASSERT_TRUE(write(cwdIni(), "[Serial]\nPort=before\n"));
    ASSERT_EQ(port(), "before");
    ASSERT_TRUE(write(cwdIni(), "[Serial]\nPort=secret\n"));
    ASSERT_TRUE(QFile::setPermissions(cwdIni(), QFileDevice::Permissions()));
    StderrCapture errors;
    QString value;
    asUserWithoutRights(m_scratch.cwd(), [&] { value = port(); });
    EXPECT_EQ(value, "COM1");
    EXPECT_EQ(errors.text(),
        "pelox: settings file " + cwdIni()
            + " exists but cannot be read: Permission denied; the built-in settings apply\n");
}

TEST_F(PeloxIniTest, LinesPastTheCapAreLeftOutAndSaidSo)
{
    QByteArray text = "[Serial]\n";
    for (int i = 1; i <= PeloxIniMaxEntries + 5; ++i)
        text += "Port=" + QByteArray::number(i) + "\n";
    StderrCapture errors;
    ASSERT_TRUE(write(cwdIni(), text));
    EXPECT_EQ(port(), QString::number(PeloxIniMaxEntries)) << "the last line kept counts";
    EXPECT_EQ(peloxIniGroup(QStringLiteral("Serial")).size(), std::size_t(PeloxIniMaxEntries));
    EXPECT_EQ(errors.text(),
        QStringLiteral("pelox: settings file %1 holds more than %2 settings; line %3 and those "
                       "after it are ignored\n")
            .arg(cwdIni())
            .arg(PeloxIniMaxEntries)
            .arg(PeloxIniMaxEntries + 2));
}

// A file rewritten is used once it has stayed unchanged for the settling time: not at first
// sight (its time here lies in the future, so only the wait counts), never while a program still
// has it open for writing, however long that lasts.
TEST_F(PeloxIniTest, AChangeIsUsedOnlyOnceItHasSettled)
{
    ASSERT_TRUE(write(cwdIni(), "[Serial]\nPort=before\n"));
    ASSERT_EQ(port(), "before");

    QElapsedTimer sinceChange;
    sinceChange.start();
    ASSERT_TRUE(SettingsScratch::write(
        cwdIni(), "[Serial]\nPort=after\n", QDateTime::currentDateTimeUtc().addSecs(3600)));
    EXPECT_EQ(port(), "before");
    EXPECT_TRUE(peloxIniSettling());
    EXPECT_EQ(portOnceItIs("after"), "after");
    EXPECT_GE(sinceChange.elapsed(), PeloxIniSettleMs);
    EXPECT_FALSE(peloxIniSettling());

    // Half written: the first part of a slow rewrite, the writer still holding the file.
    QFile writer(cwdIni());
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(writer.write("[Serial]\nPort=half\n") > 0 && writer.flush());
    ASSERT_TRUE(writer.setFileTime(SettingsScratch::longAgo(), QFileDevice::FileModificationTime));
    EXPECT_EQ(portOnceItIs("half", 3 * PeloxIniSettleMs), "after");
    writer.close();
    EXPECT_EQ(portOnceItIs("half"), "half");
}

// The name is what counts, not the file it led to: a link pointed at another file of the same
// size and time, a FIFO or a device for a while, then a file again.
TEST_F(PeloxIniTest, TheNameIsWatchedNotOnlyTheFileItLeadsTo)
{
    const QDateTime t0 = SettingsScratch::longAgo();
    const QString a = m_scratch.cwd() + "/a.ini", b = m_scratch.cwd() + "/b.ini";
    ASSERT_TRUE(SettingsScratch::write(a, "[Serial]\nPort=AAAA\n", t0));
    ASSERT_TRUE(SettingsScratch::write(b, "[Serial]\nPort=BBBB\n", t0));
    const QByteArray path = QFile::encodeName(cwdIni());
    const struct
    {
        const char *what;
        std::function<bool()> make;
        const char *port;
    } steps[] = {
        { "a link to a", [&] { return SettingsScratch::pointLink(cwdIni(), a); }, "AAAA" },
        { "the link pointed at b", [&] { return SettingsScratch::pointLink(cwdIni(), b); },
            "BBBB" },
        { "a FIFO",
            [&] { return QFile::remove(cwdIni()) && ::mkfifo(path.constData(), 0644) == 0; },
            "COM1" },
        { "a file again", [&] { return removeAnything(cwdIni()), QFile::copy(a, cwdIni()); },
            "AAAA" },
        { "a link to /dev/zero", [&] { return SettingsScratch::pointLink(cwdIni(), "/dev/zero"); },
            "COM1" },
        { "a link to b again", [&] { return SettingsScratch::pointLink(cwdIni(), b); }, "BBBB" },
    };
    StderrCapture errors; // the FIFO and the device are named there
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.make());
        EXPECT_EQ(portOnceItIs(QLatin1String(step.port)), QLatin1String(step.port));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
