// PELOX.INI's [Keys] as the application reads it: the messages for entries left out (the first
// twenty, then a count), the cap on codes, and a second reading after the file changes (saved in
// place, replaced, its name pointed elsewhere or taken by a FIFO or a device for a while), but not
// after a change elsewhere in the file.
#include "KeySettings.h"
#include "AppTestSupport.h"
#include "SettingsScratch.h"

#include <QSaveFile>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ChangeTimeoutMs = 8000;

class KeySettingsFile : public ::testing::Test
{
protected:
    // The scratch folder is the current directory, and the user's configuration folder is an
    // empty one, so the scratch PELOX.INI is the file in use, or there is none.
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        ASSERT_NE(m_errors, nullptr);
    }
    void TearDown() override
    {
        m_settings.reset();
        std::fclose(m_errors);
    }

    QString path() const { return m_scratch.cwdIni(); }
    // Before the start: a file written long ago, as far as its time says, so that it is the one
    // in use at once.
    bool writeBeforeStart(const QByteArray &text)
    {
        return SettingsScratch::write(path(), text, SettingsScratch::longAgo());
    }
    // Saved in place, now.
    bool write(const QByteArray &text) { return SettingsScratch::write(path(), text, {}); }
    // Writes a new file and renames it over the old one, as many editors save.
    bool replace(const QByteArray &text)
    {
        QSaveFile file(path());
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    }
    void start()
    {
        // The file in use changed since the last test: let the settings take it first, as they
        // have at a real start, where the port is read before [Keys].
        ASSERT_TRUE(waitUntil(
            [] { return (void)peloxIniGroup(QStringLiteral("Keys")), !peloxIniSettling(); },
            ChangeTimeoutMs));
        m_settings = std::make_unique<KeySettings>(m_errors,
            [this](const std::vector<KeyAlias> &aliases) { m_applied.push_back(aliases); });
    }
    // Waits for the next reading to be applied and returns it (empty when none came).
    std::vector<KeyAlias> nextApplied()
    {
        const std::size_t before = m_applied.size();
        if (!waitUntil([&] { return m_applied.size() > before; }, ChangeTimeoutMs))
            return { { 0, 0 } };
        return m_applied.back();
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
    QString message(int line, const QString &reason) const
    {
        return QDir::toNativeSeparators(path()) + ":" + QString::number(line) + ": [Keys] "
            + reason;
    }

    SettingsScratch m_scratch;
    std::FILE *m_errors = std::tmpfile();
    std::vector<std::vector<KeyAlias>> m_applied;
    std::unique_ptr<KeySettings> m_settings;
};

TEST_F(KeySettingsFile, ReadAtStartAndAgainWhenTheSectionChanges)
{
    ASSERT_TRUE(writeBeforeStart("[Keys]\n0x02730C00=0x800F0420, zz\n"));
    start();
    ASSERT_EQ(m_applied.size(), 1u); // before the constructor returned
    EXPECT_EQ(m_applied[0], (std::vector<KeyAlias> { { 0x800F0420, 0x02730C00 } }));
    EXPECT_EQ(errorLines(),
        QStringList { message(2, "\"zz\" is not a 32-bit hexadecimal code; ignored") });

    // Saved in place.
    ASSERT_TRUE(write("[Keys]\n0x02730C00=0x800F0420\n0x027C0000=0x800F0421, 0x800F0420\n"));
    EXPECT_EQ(nextApplied(),
        (std::vector<KeyAlias> { { 0x800F0420, 0x02730C00 }, { 0x800F0421, 0x027C0000 } }));
    EXPECT_EQ(errorLines().mid(1),
        QStringList { message(3, "0x800F0420 is already given to 0x02730C00 on line 2; ignored") });

    // Replaced by a new file.
    ASSERT_TRUE(replace("[Keys]\n0x027C0000=0x800F0422\n"));
    EXPECT_EQ(nextApplied(), (std::vector<KeyAlias> { { 0x800F0422, 0x027C0000 } }));

    // Saved in place again: the watch of the new file works too.
    ASSERT_TRUE(write("[Keys]\n0x027C0000=0x800F0423, 0x800F0424\n"));
    EXPECT_EQ(nextApplied(),
        (std::vector<KeyAlias> { { 0x800F0423, 0x027C0000 }, { 0x800F0424, 0x027C0000 } }));
    EXPECT_EQ(errorLines().size(), 2);
}

TEST_F(KeySettingsFile, AChangeElsewhereInTheFileIsNotReportedAgain)
{
    ASSERT_TRUE(writeBeforeStart("[Serial]\nPort=COM1\n[Keys]\n0x02730C00=0x800F0420, zz\n"));
    start();
    ASSERT_EQ(m_applied.size(), 1u);
    ASSERT_TRUE(write("[Serial]\nPort=COM2\n[Keys]\n0x02730C00=0x800F0420, zz\n"));
    // Nothing to wait for but time: past two readings after the change.
    waitUntil([] { return false; }, 3 * KeySettings::CheckDelayMs);
    EXPECT_EQ(peloxSetting(QStringLiteral("Serial/Port")).toString(), "COM2");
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

// What the name leads to is read again each time it changes: a link pointed elsewhere, a FIFO or
// /dev/zero for a while (no aliases, and nothing waits on them), then a file again.
TEST_F(KeySettingsFile, TheSectionIsReadAgainWheneverTheNameLeadsElsewhere)
{
    const QString a = m_scratch.cwd() + "/a.ini", b = m_scratch.cwd() + "/b.ini";
    ASSERT_TRUE(SettingsScratch::write(a, "[Keys]\n0x02730C00=0x800F0420\n", {}));
    ASSERT_TRUE(SettingsScratch::write(b, "[Keys]\n0x02730C00=0x800F0421\n", {}));
    const std::vector<KeyAlias> fromA { { 0x800F0420, 0x02730C00 } };
    const std::vector<KeyAlias> fromB { { 0x800F0421, 0x02730C00 } };
    const QByteArray name = QFile::encodeName(path());
    ASSERT_TRUE(SettingsScratch::pointLink(path(), a));
    start();
    ASSERT_EQ(m_applied.size(), 1u);
    EXPECT_EQ(m_applied[0], fromA);
    const struct
    {
        const char *what;
        std::function<bool()> make;
        std::vector<KeyAlias> aliases;
    } steps[] = {
        { "the link pointed at b", [&] { return SettingsScratch::pointLink(path(), b); }, fromB },
        { "a FIFO", [&] { return QFile::remove(path()) && ::mkfifo(name.constData(), 0644) == 0; },
            {} },
        { "a file again", [&] { return ::unlink(name.constData()) == 0 && QFile::copy(a, path()); },
            fromA },
        { "a link to /dev/zero", [&] { return SettingsScratch::pointLink(path(), "/dev/zero"); },
            {} },
        { "a link to b", [&] { return SettingsScratch::pointLink(path(), b); }, fromB },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.make());
        EXPECT_EQ(nextApplied(), step.aliases);
    }
}

// A section of more than 1,000 codes is cut at the line that would pass them, and only the first
// twenty problems are listed, the rest counted.
TEST_F(KeySettingsFile, TheSectionAndItsMessagesAreCapped)
{
    QByteArray text = "[Keys]\n";
    for (int i = 0; i < 30; ++i) // lines 2 to 31: 30 codes, none usable
        text += "0x02730C00=zz\n";
    for (int i = 0; i < MaxKeyCodes - 31; ++i) // lines 32 to 1000: 969 more, all usable
        text += "0x02730C00=" + QByteArray::number(0x80000000u + unsigned(i), 16) + "\n";
    text += "0x027C0000=0x800F0001, 0x800F0002\n"; // line 1001: the 1,000th and the 1,001st
    text += "0x027C0000=0x800F0003\n";
    ASSERT_TRUE(writeBeforeStart(text));
    start();
    ASSERT_EQ(m_applied.size(), 1u);
    ASSERT_EQ(m_applied[0].size(), std::size_t(MaxKeyCodes - 31));
    EXPECT_EQ(
        m_applied[0].back(), (KeyAlias { 0x80000000u + unsigned(MaxKeyCodes - 32), 0x02730C00 }));
    QStringList expected;
    for (int line = 2; line < 2 + MaxKeyMessages; ++line)
        expected << message(line, "\"zz\" is not a 32-bit hexadecimal code; ignored");
    expected << QDir::toNativeSeparators(path())
            + ": [Keys] 10 more entries or codes ignored; only the first 20 are listed";
    expected << message(1001, "more than 1000 codes; this line and those after it are ignored");
    EXPECT_EQ(errorLines(), expected);
}

} // namespace
