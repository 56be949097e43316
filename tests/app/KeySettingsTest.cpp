// PELOX.INI's [Keys] as the application reads it: the messages for entries left out, and a
// second reading after the file changes (saved in place or replaced), but not after a change
// elsewhere in the file.
#include "KeySettings.h"
#include "AppTestSupport.h"

#include <QDir>
#include <QSaveFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int ChangeTimeoutMs = 5000;

class KeySettingsFile : public ::testing::Test
{
protected:
    // The scratch folder is the current directory, and the user's configuration folder is an
    // empty one, so the scratch PELOX.INI is the file in use, or there is none.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid() && m_config.isValid());
        ASSERT_NE(m_errors, nullptr);
        m_previousDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        m_previousConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }
    void TearDown() override
    {
        m_settings.reset();
        QDir::setCurrent(m_previousDir);
        qputenv("XDG_CONFIG_HOME", m_previousConfig);
        std::fclose(m_errors);
    }

    QString path() const { return QDir::current().absoluteFilePath(QStringLiteral("PELOX.INI")); }
    bool write(const QByteArray &text)
    {
        QFile file(path());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(text) == text.size();
    }
    // Writes a new file and renames it over the old one, as many editors save.
    bool replace(const QByteArray &text)
    {
        QSaveFile file(path());
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    }
    void start()
    {
        m_settings = std::make_unique<KeySettings>(m_errors,
            [this](const std::vector<KeyAlias> &aliases) { m_applied.push_back(aliases); });
    }
    // The lines written to the error stream so far.
    QStringList errorLines() const
    {
        std::fflush(m_errors);
        std::rewind(m_errors);
        QByteArray all;
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_errors)) > 0;)
            all.append(buffer, static_cast<qsizetype>(n));
        return QString::fromLocal8Bit(all).split('\n', Qt::SkipEmptyParts);
    }
    QString message(int line, const char *reason) const
    {
        return QDir::toNativeSeparators(path()) + ":" + QString::number(line) + ": [Keys] "
            + QLatin1String(reason);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_config;
    QString m_previousDir;
    QByteArray m_previousConfig;
    std::FILE *m_errors = std::tmpfile();
    std::vector<std::vector<KeyAlias>> m_applied;
    std::unique_ptr<KeySettings> m_settings;
};

TEST_F(KeySettingsFile, ReadAtStartAndAgainWhenTheSectionChanges)
{
    ASSERT_TRUE(write("[Keys]\n0x02730C00=0x800F0420, zz\n"));
    start();
    ASSERT_EQ(m_applied.size(), 1u); // before the constructor returned
    EXPECT_EQ(m_applied[0], (std::vector<KeyAlias> { { 0x800F0420, 0x02730C00 } }));
    EXPECT_EQ(errorLines(),
        QStringList { message(2, "\"zz\" is not a 32-bit hexadecimal code; ignored") });

    // Saved in place.
    ASSERT_TRUE(write("[Keys]\n0x02730C00=0x800F0420\n0x027C0000=0x800F0421, 0x800F0420\n"));
    ASSERT_TRUE(waitUntil([&] { return m_applied.size() == 2; }, ChangeTimeoutMs));
    EXPECT_EQ(m_applied[1],
        (std::vector<KeyAlias> { { 0x800F0420, 0x02730C00 }, { 0x800F0421, 0x027C0000 } }));
    EXPECT_EQ(errorLines().mid(1),
        QStringList { message(3, "0x800F0420 is already given to 0x02730C00 on line 2; ignored") });

    // Replaced by a new file.
    ASSERT_TRUE(replace("[Keys]\n0x027C0000=0x800F0422\n"));
    ASSERT_TRUE(waitUntil([&] { return m_applied.size() == 3; }, ChangeTimeoutMs));
    EXPECT_EQ(m_applied[2], (std::vector<KeyAlias> { { 0x800F0422, 0x027C0000 } }));

    // Saved in place again: the watch of the new file works too.
    ASSERT_TRUE(write("[Keys]\n0x027C0000=0x800F0423, 0x800F0424\n"));
    ASSERT_TRUE(waitUntil([&] { return m_applied.size() == 4; }, ChangeTimeoutMs));
    EXPECT_EQ(m_applied[3],
        (std::vector<KeyAlias> { { 0x800F0423, 0x027C0000 }, { 0x800F0424, 0x027C0000 } }));
    EXPECT_EQ(errorLines().size(), 2);
}

TEST_F(KeySettingsFile, AChangeElsewhereInTheFileIsNotReportedAgain)
{
    ASSERT_TRUE(write("[Serial]\nPort=COM1\n[Keys]\n0x02730C00=0x800F0420, zz\n"));
    start();
    ASSERT_EQ(m_applied.size(), 1u);
    ASSERT_TRUE(write("[Serial]\nPort=COM2\n[Keys]\n0x02730C00=0x800F0420, zz\n"));
    // Nothing to wait for but time: three times the settling delay.
    waitUntil([] { return false; }, 3 * KeySettings::SettleMs);
    EXPECT_EQ(m_applied.size(), 1u);
    EXPECT_EQ(errorLines().size(), 1);
}

TEST_F(KeySettingsFile, WithoutAFileOnlyTheTableActs)
{
    start();
    ASSERT_EQ(m_applied.size(), 1u);
    EXPECT_TRUE(m_applied[0].empty());
    EXPECT_TRUE(errorLines().isEmpty());
}

} // namespace
