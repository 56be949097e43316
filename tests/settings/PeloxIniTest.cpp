// PELOX.INI: which of the three places wins, that the parsed copy is kept until the file changes
// (and is safe to read from several threads), and the raw key/value lines of one group.
#include "PeloxIni.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Writes text to path (creating its folder) and, when given, sets its modification time.
bool writeFile(const QString &path, const QByteArray &text, const QDateTime &modified = {})
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    // Flushed first: the buffered bytes written at close would otherwise stamp the file again.
    return file.flush()
        && (!modified.isValid() || file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QString port()
{
    return peloxSetting(QStringLiteral("Serial/Port"), QStringLiteral("COM1")).toString();
}

// Each test runs in a scratch current directory, with the user's configuration folder pointed at
// a scratch folder too, so no PELOX.INI of the machine takes part.
class PeloxIniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_cwd.isValid() && m_config.isValid());
        m_previousCwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_cwd.path()));
        m_previousConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }
    void TearDown() override
    {
        QDir::setCurrent(m_previousCwd);
        qputenv("XDG_CONFIG_HOME", m_previousConfig);
    }
    QString cwdIni() const { return m_cwd.filePath(QStringLiteral("PELOX.INI")); }
    QString userIni() const { return m_config.filePath(QStringLiteral("pelox/PELOX.INI")); }

    QTemporaryDir m_cwd;
    QTemporaryDir m_config;
    QString m_previousCwd;
    QByteArray m_previousConfig;
};

TEST_F(PeloxIniTest, CurrentDirectoryThenExecutableFolderThenUserConfiguration)
{
    const QString besideExe
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PELOX.INI"));
    EXPECT_EQ(peloxIniCandidates(), QStringList({ cwdIni(), besideExe, userIni() }));

    ASSERT_TRUE(writeFile(cwdIni(), "[Serial]\nPort=/dev/from-cwd\n"));
    ASSERT_TRUE(writeFile(besideExe, "[Serial]\nPort=/dev/from-exe\n[Keys]\nA=1\n"));
    ASSERT_TRUE(writeFile(userIni(), "[Serial]\nPort=/dev/from-config\n[Keys]\nB=2\n"));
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
        EXPECT_EQ(port(), step.port);
        QString source = QStringLiteral("not filled in");
        const std::vector<PeloxIniEntry> keys = peloxIniGroup(QStringLiteral("Keys"), &source);
        EXPECT_EQ(keys.empty() ? QString() : keys.front().key, step.firstKey)
            << step.port.toStdString();
        EXPECT_EQ(source, step.path) << "the lines name the file they came from";
    }
}

TEST_F(PeloxIniTest, UserConfigurationDefaultsToDotConfigInHome)
{
    const QByteArray home = qgetenv("HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(m_config.path()));
    const QString expected = m_config.filePath(QStringLiteral(".config/pelox/PELOX.INI"));
    ASSERT_TRUE(writeFile(expected, "[Serial]\nPort=/dev/from-home\n"));
    const QString found = peloxIniPath();
    const QString value = port();
    qputenv("HOME", home);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(value, "/dev/from-home");
}

TEST_F(PeloxIniTest, FileIsReadAgainOnlyWhenItsTimeOrSizeChanges)
{
    const QDateTime t0 = QDateTime::currentDateTimeUtc().addSecs(-100);
    ASSERT_TRUE(writeFile(cwdIni(), "[Serial]\nPort=AAAA\n", t0));
    EXPECT_EQ(port(), "AAAA");
    // Same size and same time: the parsed copy is kept, the new text is not read.
    ASSERT_TRUE(writeFile(cwdIni(), "[Serial]\nPort=BBBB\n", t0));
    EXPECT_EQ(port(), "AAAA");
    EXPECT_EQ(peloxIniGroup(QStringLiteral("Serial")).at(0).value, "AAAA");
    // A new time: read again.
    ASSERT_TRUE(writeFile(cwdIni(), "[Serial]\nPort=BBBB\n", t0.addSecs(1)));
    EXPECT_EQ(port(), "BBBB");
    EXPECT_EQ(peloxIniGroup(QStringLiteral("Serial")).at(0).value, "BBBB");
    // The same time again but another size: read again.
    ASSERT_TRUE(writeFile(cwdIni(), "[Serial]\nPort=CCCCCC\n", t0.addSecs(1)));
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
    ASSERT_TRUE(writeFile(cwdIni(),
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
        { QStringLiteral("0x02730C00"), QStringLiteral("0x800F0420, 0x800F8420"), 4 },
        { QStringLiteral("0x02730C00"), QStringLiteral("0x1"), 8 },
        { QStringLiteral("0X027303FC"), QStringLiteral("800f0421"), 12 },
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
    EXPECT_TRUE(peloxIniGroup(QStringLiteral("keys")).empty()) << "group names are exact";
    EXPECT_TRUE(peloxIniGroup(QStringLiteral("Linux")).empty());
    EXPECT_EQ(port(), "COM3") << "the same file still answers settings";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
