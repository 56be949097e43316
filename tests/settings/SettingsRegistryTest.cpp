// The settings registry: PELOX.INI's texts as Notepad, PowerShell and editors write them (names in
// any case, UTF-8 with and without a mark, UTF-16 with a mark either way round, a Latin-1 byte in
// a port's name, a key written twice, a bad value, and files that are no text Pelox reads) against
// what each setting reads; the writer keeping every line it does not change; and the user guide's
// table of settings held to the registry's.
#include "SettingsRegistry.h"
#include "IniWriter.h"
#include "PeloxIni.h"
#include "SettingsScratch.h"

#include <QFile>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Turns UTF-8 test text into the bytes of a UTF-16 file: the text is decoded to a QString, encoded
// in the byte order asked for, and put after the mark. The encoder writes no mark unless told to,
// so the mark is added by hand. It is passed as a C string, which works because neither mark
// contains a zero byte.
QByteArray utf16(const char *utf8, QStringConverter::Encoding encoding, const char *bom)
{
    QStringEncoder encoder(encoding);
    return QByteArray(bom) + QByteArray(encoder.encode(QString::fromUtf8(utf8)));
}
QByteArray utf16le(const char *utf8)
{
    return utf16(utf8, QStringConverter::Utf16LE, "\xFF\xFE");
}
QByteArray utf16be(const char *utf8)
{
    return utf16(utf8, QStringConverter::Utf16BE, "\xFE\xFF");
}

TEST(SettingsRegistry, EachTextReadsAsWindowsWouldReadIt)
{
    // Where a key is written twice the later one counts, even across two parts of a section, so A
    // then B reads as B. Bytes of an 8-bit file come through as they stand, while a UTF-16 port is
    // expected in the encoding of file names. The UTF-32 row gives its length, 8, because its zero
    // bytes would end the literal early; mid(2) takes the mark off, and chopped(1) leaves half a
    // character at the end.
    const struct
    {
        const char *what;
        QByteArray file;
        Setting setting;
        QByteArray bytes; // the value's bytes as read
        const char *refusal; // a word of the reason a refused file is named with; null: used
    } rows[] = {
        { "lower-case section and key", "[serial]\nport=COM3\n", Setting::SerialPort, "COM3",
            nullptr },
        { "upper-case, blanks around", "[ SERIAL ]\r\n  PORT = COM4 \r\n", Setting::SerialPort,
            "COM4", nullptr },
        { "UTF-8 with a mark", "\xEF\xBB\xBF[Serial]\nPort=COM5\n", Setting::SerialPort, "COM5",
            nullptr },
        { "UTF-16 LE with a mark (Notepad)", utf16le("[Serial]\r\nPort=COM6\r\n"),
            Setting::SerialPort, "COM6", nullptr },
        { "UTF-16 BE with a mark", utf16be("[serial]\nport=COM7\n"), Setting::SerialPort, "COM7",
            nullptr },
        { "a Latin-1 byte in the port", "[Serial]\nPort=/dev/tty\xE9\n", Setting::SerialPort,
            "/dev/tty\xE9", nullptr },
        { "UTF-8 in the port", "[Serial]\nPort=/dev/tty\xC3\xA9\n", Setting::SerialPort,
            "/dev/tty\xC3\xA9", nullptr },
        { "UTF-16 in the port", utf16le("[Serial]\nPort=/dev/tty\xC3\xA9\n"), Setting::SerialPort,
            QFile::encodeName(QString::fromUtf8("/dev/tty\xC3\xA9")), nullptr },
        { "a key twice, in two parts of its section",
            "[Serial]\nPort=A\n[Linux]\n[serial]\nPORT=B\n", Setting::SerialPort, "B", nullptr },
        { "a key of [General] before any header", "language=en\n[Serial]\n", Setting::Language,
            "en", nullptr },
        { "a Boolean as a word", "[general]\nstarthidden=Yes\n", Setting::StartHidden, "Yes",
            nullptr },
        { "no such key", "[Serial]\nSpeed=1\n", Setting::SerialPort, "COM1", nullptr },
        { "UTF-32", QByteArray("\xFF\xFE\x00\x00[\x00\x00\x00", 8), Setting::SerialPort, "COM1",
            "UTF-32" },
        { "UTF-16 without a mark", utf16le("[Serial]\nPort=COM9\n").mid(2), Setting::SerialPort,
            "COM1", "NUL" },
        { "UTF-16 cut in the middle of a character", utf16le("[Serial]\nPort=COM9\n").chopped(1),
            Setting::SerialPort, "COM1", "UTF-16" },
        { "UTF-8 with a mark and a Latin-1 byte", "\xEF\xBB\xBF[Serial]\nPort=/dev/tty\xE9\n",
            Setting::SerialPort, "COM1", "UTF-8" },
    };
    // Counts down so that each row's file is dated a second further back: about 101 seconds ago
    // for the first row, 102 for the second.
    int age = 0;
    for (const auto &row : rows) {
        // Made anew for each row: its destructor puts the directory and environment back and has
        // the settings look again, so no row reads the file of the row before.
        SettingsScratch scratch;
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(SettingsScratch::write(
            scratch.cwdIni(), row.file, SettingsScratch::longAgo().addSecs(--age)));
        const SettingValue value = settingValue(row.setting);
        // Compared as hex so that a failure shows bytes such as E9 readably.
        EXPECT_EQ(value.bytes.toHex(' '), row.bytes.toHex(' ')) << row.what;
        // COM1 stands for the default in this table, so a value counts as written if the file was
        // used and the result is something else. A row that wrote COM1 itself would break this
        // expectation.
        EXPECT_EQ(value.written, !row.refusal && row.bytes != "COM1") << row.what;
        const QString problem = peloxIniProblem();
        // A refused file must do two things at once: leave the setting at its default and give a
        // problem with both the reason and the path. A file that is used must give no problem.
        if (row.refusal) {
            EXPECT_TRUE(problem.contains(QLatin1String(row.refusal)))
                << row.what << ": " << problem.toStdString();
            EXPECT_TRUE(problem.contains(scratch.cwdIni())) << "the file is named";
        } else {
            EXPECT_TRUE(problem.isEmpty()) << row.what << ": " << problem.toStdString();
        }
    }
}

TEST(SettingsRegistry, ABooleanThatIsNoneOfTheWordsKeepsItsDefault)
{
    // The last three texts are not Boolean words, so their false is the default of StartHidden and
    // not a reading of the text. The empty text makes the line "StartHidden=" with nothing after
    // the sign.
    const struct
    {
        const char *text;
        bool value;
    } rows[] = { { "1", true }, { "on", true }, { "TRUE", true }, { "0", false }, { "no", false },
        { "maybe", false }, { "", false }, { "2", false } };
    int age = 0;
    for (const auto &row : rows) {
        SettingsScratch scratch;
        ASSERT_TRUE(SettingsScratch::write(scratch.cwdIni(),
            QByteArray("[General]\nStartHidden=") + row.text + "\n",
            SettingsScratch::longAgo().addSecs(--age)));
        EXPECT_EQ(settingBool(Setting::StartHidden), row.value) << row.text;
    }
}

// Every line the writer does not change stays byte for byte: comments, unknown sections and
// keys, blank lines, line endings and the encoding.
TEST(IniWriter, ChangesOnlyTheLinesOfTheSettingsChanged)
{
    // Shared by the rows that set the port. With a key written twice only the last line changes,
    // the one the reader uses, so COM2 becomes COM3 and the earlier COM1 line stays. A new key
    // goes before the blank line that ends its section, with the file's own line ending. Keys
    // above the first header belong to [General], so Language needs no header there, but a file of
    // comments only gets one.
    const std::vector<IniChange> port { { "Serial", "Port", "COM3" } };
    const struct
    {
        const char *what;
        QByteArray before;
        std::vector<IniChange> changes;
        QByteArray after;
    } rows[] = {
        { "the last line of a key, in the user's spelling",
            "; mine\n[serial]\nport = COM1 ; old\nport=COM2\n#end\n", port,
            "; mine\n[serial]\nport = COM1 ; old\nport=COM3\n#end\n" },
        { "a new key at the end of its section, unknown keys kept",
            "[Serial]\r\nSpeed=9\r\n\r\n[Other]\r\nX=1\r\n", port,
            "[Serial]\r\nSpeed=9\r\nPort=COM3\r\n\r\n[Other]\r\nX=1\r\n" },
        { "a new section at the end, the last line ended", "[Other]\nX=1", port,
            "[Other]\nX=1\n\n[Serial]\nPort=COM3\n" },
        { "a new file", "", port, "[Serial]\nPort=COM3\n" },
        { "[General] before the first header", "; top\n[Serial]\nPort=COM1\n",
            { { "General", "Language", "en" } }, "; top\nLanguage=en\n[Serial]\nPort=COM1\n" },
        { "[General] in a file of comments only", "; only\n", { { "General", "Language", "en" } },
            "; only\n\n[General]\nLanguage=en\n" },
        { "an 8-bit file's other bytes", "; caf\xE9\n[Serial]\nPort=COM1\n", port,
            "; caf\xE9\n[Serial]\nPort=COM3\n" },
        { "UTF-16 stays UTF-16", utf16le("; Notepad\r\n[Serial]\r\nPort=COM1\r\n"),
            { { "Serial", "Port", QString::fromUtf8("/dev/tty\xC3\xA9") } },
            utf16le("; Notepad\r\n[Serial]\r\nPort=/dev/tty\xC3\xA9\r\n") },
        { "a value written into an 8-bit file is UTF-8", "[Serial]\n",
            { { "Serial", "Port", QString::fromUtf8("/dev/tty\xC3\xA9") } },
            "[Serial]\nPort=/dev/tty\xC3\xA9\n" },
    };
    for (const auto &row : rows) {
        const IniRewrite rewrite = rewriteIniText(row.before, row.changes);
        EXPECT_TRUE(rewrite.problem.isEmpty()) << row.what;
        EXPECT_EQ(rewrite.bytes.toStdString(), row.after.toStdString()) << row.what;
        // What is written reads back as written.
        const IniText read = parseIniText(rewrite.bytes, PeloxIniMaxEntries);
        // The first row's file says [serial] and port while the change says Serial and Port, so
        // iniValueKey must bring both spellings to one key for this lookup to succeed.
        for (const IniChange &change : row.changes)
            EXPECT_EQ(
                read.values.value(iniValueKey(change.section + u'/' + change.key)), change.value)
                << row.what;
    }
    // The length is given because the two zero bytes would otherwise end the text after the mark.
    const IniRewrite refused = rewriteIniText(QByteArray("\xFF\xFE\x00\x00", 4), port);
    EXPECT_FALSE(refused.problem.isEmpty()) << "a file that is no text is never rewritten";
    // Written as it is, this value would end the Port line and start a [Keys] section, so the
    // rewrite must report a problem.
    const IniRewrite injected
        = rewriteIniText("[Serial]\n", { { "Serial", "Port", "COM3\n[Keys]" } });
    EXPECT_FALSE(injected.problem.isEmpty()) << "a value never adds a line";
}

TEST(IniWriter, WritesTheFileInUseAtomicallyAndCreatesTheUsersFolder)
{
    SettingsScratch scratch;
    ASSERT_TRUE(scratch.isValid());
    EXPECT_EQ(peloxIniWritePath(), scratch.userIni()) << "without a file, the user's own";
    // The scratch configuration folder starts empty, so the write has to create the pelox folder
    // before the file.
    const IniWriteResult made
        = writeIniChanges(scratch.userIni(), { { "Serial", "Port", "COM4" } });
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    QFile user(scratch.userIni());
    ASSERT_TRUE(user.open(QIODevice::ReadOnly));
    EXPECT_EQ(user.readAll(), "[Serial]\nPort=COM4\n");
    EXPECT_EQ(QDir(QFileInfo(scratch.userIni()).absolutePath()).entryList(QDir::Files),
        QStringList { "PELOX.INI" })
        << "no temporary file left beside it";

    // The empty time leaves the file dated by its writing. Both files exist from here on, and the
    // one in the current directory must win over the user's.
    ASSERT_TRUE(SettingsScratch::write(scratch.cwdIni(), "[Serial]\nPort=COM1\n", {}));
    EXPECT_EQ(peloxIniWritePath(), scratch.cwdIni()) << "the file in use, wherever it is";
}

// The rows of the user guide's "Every setting" table: section, key, default and when it is read,
// as the registry declares them, and no row the registry does not have.
TEST(SettingsRegistry, TheUserGuidesTableIsTheRegistrys)
{
    std::ifstream guide(PELOX_USER_GUIDE);
    // Stops here if the guide can't be opened; otherwise the failure would show up as a setting
    // without a row.
    ASSERT_TRUE(guide.good()) << PELOX_USER_GUIDE;
    std::string line;
    bool inTable = false;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(guide, line)) {
        // The heading must match the whole line, while the table's part ends at the next line
        // starting with "## ". A "### " heading does not end it.
        if (line == "## Every setting")
            inTable = true;
        else if (inTable && line.rfind("## ", 0) == 0)
            break;
        // rfind at position 0 tests the start of the line. The column titles and the dashes below
        // them do not start with a bracketed section in backquotes, so they are passed over.
        if (!inTable || line.rfind("| `[", 0) != 0)
            continue;
        std::vector<std::string> cells;
        // The leading bar is dropped so that the section is cell 0, the key cell 1, the default
        // cell 2 and the time of reading within cell 4. With the bar kept, an empty cell would
        // come first and shift them all. A bar inside a cell would split it too.
        std::stringstream split(line.substr(1));
        for (std::string cell; std::getline(split, cell, '|');)
            cells.push_back(QString::fromStdString(cell).trimmed().toStdString());
        rows.push_back(cells);
    }
    std::size_t declared = 0;
    for (const SettingInfo &info : settingsRegistry()) {
        ++declared;
        const std::string section = std::string("`[") + info.section + "]`";
        const std::string key = std::string("`") + info.key + "`";
        // Asking for five cells keeps a short row from matching, so cells 2 and 4 can be read
        // below without a further check.
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto &cells) {
            return cells.size() >= 5 && cells[0] == section && cells[1] == key;
        });
        // Must be an ASSERT, since the lines below dereference the row.
        ASSERT_NE(row, rows.end()) << info.section << "/" << info.key << " has no row";
        EXPECT_EQ((*row)[2], info.defaultInWords) << info.key;
        const std::string when
            = info.effect == TakesEffect::AtStart ? "Read at start." : "Followed live.";
        // Searched for within the cell, which may say more than this sentence; the default above
        // must match exactly.
        EXPECT_NE((*row)[4].find(when), std::string::npos) << info.key << ": " << when;
    }
    // Rows of [Keys] are counted apart because the total below adds them to the registry's
    // settings.
    const auto keys = std::count_if(rows.begin(), rows.end(),
        [](const auto &cells) { return cells.size() >= 1 && cells[0] == "`[Keys]`"; });
    // Each declared setting has been found by now, so a larger total means an extra or repeated
    // row: with 10 settings and 3 [Keys] rows, 14 rows would fail.
    EXPECT_EQ(rows.size(), declared + std::size_t(keys)) << "a row the registry does not declare";
}

} // namespace
