// IniText: the text of a PELOX.INI turned into groups of "key=value" lines. A pure function over
// the file's bytes, so that the reading of the file, its checks and this parsing stay apart and
// the parsing can be tried on any input. Section and key names are compared without regard to
// case, as Windows' own INI functions do. The file may be 8-bit text (UTF-8 or anything else,
// taken byte for byte), UTF-8 with a byte order mark, or UTF-16 (little- or big-endian) with a
// byte order mark; anything else that cannot be text (UTF-32, UTF-16 without a mark, a broken
// UTF-16 or marked UTF-8 file) is refused whole with the reason. Values are taken as written:
// the text after the first '=' with the blanks around it removed, commas, semicolons, quotes and
// all, since a port path or a player's name may hold any of them; in an 8-bit file the value's
// bytes are kept as they are, so that a port named with a Latin-1 byte opens that very file.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// One "key=value" line of a group, as written in the file: key and value with the blanks around
// them removed (the value otherwise untouched: no unquoting, no splitting at commas, no comment
// after it), the line's number in the file, counted from 1, and the value's bytes: in an 8-bit
// file those of the file, in a UTF-16 or marked UTF-8 file the value in the system's file-name
// encoding.
struct PeloxIniEntry
{
    QString key;
    QString value;
    int line = 0;
    QByteArray bytes;
};

// How a file's text is stored: 8-bit (no byte order mark), or the byte order mark it starts with.
enum class IniEncoding { EightBit, Utf8Bom, Utf16Le, Utf16Be };

// A file's bytes as text. For an 8-bit file each byte is one character (Latin-1), so that the
// text can be taken apart and put together again byte for byte; problem says why the bytes are
// not text Pelox reads (empty when they are).
struct IniDecoded
{
    QString text;
    IniEncoding encoding = IniEncoding::EightBit;
    QString problem;
};

IniDecoded decodeIniText(const QByteArray &bytes);
// The inverse of decodeIniText for a text it gave (or one edited in the same form), with the
// byte order mark of the encoding.
QByteArray encodeIniText(const QString &text, IniEncoding encoding);
// A value as it is held in decoded text: the value's characters for a UTF-16 or marked UTF-8
// file, its UTF-8 bytes one character each for an 8-bit file.
QString iniTextOfValue(const QString &value, IniEncoding encoding);

struct IniText
{
    // Every group's lines in file order, repeated keys and all, by the group's name folded to
    // lower case (see iniGroupKey); lines before the first header belong to [General]. Only groups
    // that hold a line are present.
    QHash<QString, std::vector<PeloxIniEntry>> groups;
    // iniValueKey("Group/Key") to the value of the key's last line in the group.
    QHash<QString, QString> values;
    // The same, to the whole line.
    QHash<QString, PeloxIniEntry> entries;
    // The number of the first "key=value" line left out once maxEntries were kept; 0 when none.
    int firstLineLeftOut = 0;
    IniEncoding encoding = IniEncoding::EightBit;
    // Why the file was refused (nothing else is then filled in); empty when it was read.
    QString problem;
};

// Parses the file's bytes, keeping at most maxEntries lines. Blank lines, comment lines (their
// first character ';' or '#'), and lines without a key before '=' are skipped; "[name]" starts
// group name (blanks inside the brackets removed).
IniText parseIniText(const QByteArray &bytes, int maxEntries);

// The key of a group in IniText::groups.
QString iniGroupKey(const QString &group);
// The key of peloxSetting's "Group/Key" as it is kept in IniText::values: a key without a group,
// or in group "General", is a key of [General]; both folded to lower case.
QString iniValueKey(const QString &key);

// The pieces of one line of decoded text, shared by the parser and the writer: a header's name,
// or a "key=value" line's key and value (blanks around each removed). Blanks are ASCII ones, so
// that the bytes of an 8-bit file are never taken for blanks.
enum class IniLineKind { Other, Header, Entry };
struct IniLine
{
    IniLineKind kind = IniLineKind::Other;
    QString name; // the header's name, or the entry's key
    QString value; // the entry's value
};
IniLine splitIniLine(QStringView line);
