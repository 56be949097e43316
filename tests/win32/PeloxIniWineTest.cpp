// PELOX.INI on Windows, under Wine: after the current directory and the executable's folder,
// the user's own file %APPDATA%\Pelox\PELOX.INI is looked in, and the first file found wins.
// APPDATA is pointed at a scratch folder for each test, so the prefix's own settings take no
// part; the program has a folder of its own, because a test puts a PELOX.INI beside it.
#include "PeloxIni.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

bool writeFile(const QString &path, const QByteArray &text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

QString port()
{
    return peloxSetting(QStringLiteral("Serial/Port"), QStringLiteral("COM1")).toString();
}

// A file that takes another's place is taken once it has settled (half a second): asks for the
// port until it is the one expected or a generous time has passed, and returns the last answer.
QString portOnceItIs(const QString &expected)
{
    const QDeadlineTimer deadline(10000);
    QString value = port();
    while (value != expected && !deadline.hasExpired()) {
        QThread::msleep(10);
        value = port();
    }
    return value;
}

class Win32PeloxIni : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_cwd.isValid() && m_appData.isValid());
        m_previousCwd = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_cwd.path()));
        m_previousAppData = qgetenv("APPDATA");
        qputenv("APPDATA", QDir::toNativeSeparators(m_appData.path()).toLocal8Bit());
        peloxIniLookAgain();
    }
    void TearDown() override
    {
        QDir::setCurrent(m_previousCwd);
        qputenv("APPDATA", m_previousAppData);
        peloxIniLookAgain();
    }
    QString cwdIni() const { return m_cwd.filePath(QStringLiteral("PELOX.INI")); }
    QString userIni() const { return m_appData.filePath(QStringLiteral("Pelox/PELOX.INI")); }

    QTemporaryDir m_cwd;
    QTemporaryDir m_appData;
    QString m_previousCwd;
    QByteArray m_previousAppData;
};

TEST_F(Win32PeloxIni, CurrentDirectoryThenExecutableFolderThenAppData)
{
    const QString besideExe
        = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("PELOX.INI"));
    const QStringList candidates = peloxIniCandidates();
    ASSERT_EQ(candidates.size(), 3);
    EXPECT_EQ(QDir::cleanPath(candidates[2]), QDir::cleanPath(userIni()));

    ASSERT_TRUE(writeFile(cwdIni(), "[Serial]\r\nPort=COM3\r\n"));
    ASSERT_TRUE(writeFile(besideExe, "[Serial]\r\nPort=COM4\r\n"));
    ASSERT_TRUE(writeFile(userIni(), "[Serial]\r\nPort=COM5\r\n"));
    struct Step
    {
        QString removeBefore;
        QString path;
        QString port;
    };
    const Step steps[] = {
        { {}, cwdIni(), QStringLiteral("COM3") },
        { cwdIni(), besideExe, QStringLiteral("COM4") },
        { besideExe, userIni(), QStringLiteral("COM5") },
        { userIni(), {}, QStringLiteral("COM1") },
    };
    for (const Step &step : steps) {
        if (!step.removeBefore.isEmpty()) {
            ASSERT_TRUE(QFile::remove(step.removeBefore));
        }
        EXPECT_EQ(QDir::cleanPath(peloxIniPath()), QDir::cleanPath(step.path));
        EXPECT_EQ(portOnceItIs(step.port), step.port);
    }
}

// Without the APPDATA variable, the folder Windows records for it: the same folder that Wine put
// in the variable when the program started.
TEST_F(Win32PeloxIni, WithoutTheVariableTheRoamingFolderThatWindowsRecords)
{
    ASSERT_FALSE(m_previousAppData.isEmpty()) << "Wine gives every program APPDATA";
    qunsetenv("APPDATA");
    const QString expected
        = QDir(QDir::fromNativeSeparators(QString::fromLocal8Bit(m_previousAppData)))
              .absoluteFilePath(QStringLiteral("Pelox/PELOX.INI"));
    EXPECT_EQ(QDir::cleanPath(peloxIniCandidates().value(2)).toLower(),
        QDir::cleanPath(expected).toLower());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
