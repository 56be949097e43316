// The lines of one INI section with their line numbers, as the [Keys] messages name them.
#include "IniSectionLines.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(IniSectionLines, GivesTheSectionsKeyValueLinesWithTheirNumbers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("PELOX.INI"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write("[Serial]\n"
               "Port=COM2\n"
               "\n"
               "  [ Keys ]  \n"
               "; the TV's remote\n"
               "# and the old one\n"
               "0x02730C00 = 0x800F0420, 0x800F8420 ; next\n"
               "0x027C0000\n"
               "=0x1\n"
               "[Linux]\n"
               "Player=vlc\n"
               "[Keys]\n"
               "0x02720000=\n"
               "[keys]\n"
               "0x02730200=0x2\n");
    // Closing flushes the buffered text, so that the reader, which opens the path itself, finds it
    // all.
    file.close();

    struct Line
    {
        int line;
        const char *key;
        const char *value;
    };
    const Line expected[] = {
        { 7, "0x02730C00", "0x800F0420, 0x800F8420" },
        { 8, "0x027C0000", "" },
        { 9, "", "0x1" },
        { 13, "0x02720000", "" },
    };
    const std::vector<KeySettingLine> lines = iniSectionLines(path, QStringLiteral("Keys"));
    // Stops the test on a different count, as the loop below indexes expected by the size of
    // lines.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].line, expected[i].line) << i;
        EXPECT_EQ(lines[i].key, QLatin1String(expected[i].key)) << i;
        EXPECT_EQ(lines[i].value, QLatin1String(expected[i].value)) << i;
    }
    // A missing section and a missing file both give an empty list.
    EXPECT_TRUE(iniSectionLines(path, QStringLiteral("Missing")).empty());
    EXPECT_TRUE(
        iniSectionLines(dir.filePath(QStringLiteral("none.ini")), QStringLiteral("Keys")).empty());
}

} // namespace
