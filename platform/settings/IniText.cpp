// Parsing of PELOX.INI's text: the encodings it may be in, headers, "key=value" lines and comment
// lines, with a cap on the lines kept so that a huge file costs bounded memory.
#include "IniText.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>

namespace {
const QString GeneralGroup = QStringLiteral("General");

// The carriage return counts as a blank, so lines of a CRLF file, split at the line feed alone,
// lose it in trimming.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

QStringView trimBlanks(QStringView text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

bool isComment(QStringView line)
{
    return line.startsWith(u';') || line.startsWith(u'#');
}

bool isHeader(QStringView line)
{
    return line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']');
}

// One byte order mark and how the text after it is stored.
struct Mark
{
    // Ends at its NUL, so qstrlen gives its length. The UTF-32 marks hold zero bytes themselves
    // and are therefore taken with a fixed length of 4.
    const char *bytes;
    IniEncoding encoding;
    QStringConverter::Encoding converter;
};
const Mark Marks[] = {
    { "\xEF\xBB\xBF", IniEncoding::Utf8Bom, QStringConverter::Utf8 },
    { "\xFF\xFE", IniEncoding::Utf16Le, QStringConverter::Utf16LE },
    { "\xFE\xFF", IniEncoding::Utf16Be, QStringConverter::Utf16BE },
};

// The marks of encodings Pelox does not read, checked first (UTF-32 LE starts as UTF-16 LE does).
const char *const Utf32Marks[] = { "\xFF\xFE\x00\x00", "\x00\x00\xFE\xFF" };

// An encoding without a row, such as EightBit, gives nullptr, which encodeIniText() takes as
// "write Latin-1, no mark".
const Mark *markOf(IniEncoding encoding)
{
    for (const Mark &mark : Marks)
        if (mark.encoding == encoding)
            return &mark;
    return nullptr;
}

QString refusal(const char *what)
{
    return QString::fromLatin1(what)
        + QStringLiteral("; save it as UTF-8 or as UTF-16 with a byte order mark");
}
} // namespace

IniDecoded decodeIniText(const QByteArray &bytes)
{
    IniDecoded decoded;
    for (const char *mark : Utf32Marks)
        if (bytes.startsWith(QByteArray(mark, 4))) {
            decoded.problem = refusal("is UTF-32 text, which Pelox does not read");
            return decoded;
        }
    for (const Mark &mark : Marks) {
        if (!bytes.startsWith(mark.bytes))
            continue;
        decoded.encoding = mark.encoding;
        const QByteArray body = bytes.mid(qsizetype(qstrlen(mark.bytes)));
        // Stateless makes a sequence cut off at the end of the text an error instead of something
        // kept for a next call, so truncated UTF-8 is refused.
        QStringDecoder decoder(mark.converter, QStringConverter::Flag::Stateless);
        decoded.text = decoder.decode(body);
        // A byte left over is half a UTF-16 character, which the decoder drops without a word.
        const bool cut = mark.encoding != IniEncoding::Utf8Bom && body.size() % 2 != 0;
        if (decoder.hasError() || cut) {
            decoded.text.clear();
            decoded.problem = mark.encoding == IniEncoding::Utf8Bom
                ? refusal("starts as UTF-8 but does not decode as UTF-8")
                : refusal("starts as UTF-16 but does not decode as UTF-16");
        }
        return decoded;
    }
    // Checked only once no mark has matched, since marked UTF-16 text is full of zero bytes.
    if (bytes.contains('\0')) {
        decoded.problem = refusal("holds NUL bytes (UTF-16 without a byte order mark?), which "
                                  "are no text Pelox reads");
        return decoded;
    }
    // Latin-1 maps each byte to the character of the same number, so nothing is lost whatever the
    // real encoding: parseIniText() gets the bytes back with toLatin1().
    decoded.text = QString::fromLatin1(bytes);
    return decoded;
}

// For EightBit the text may hold only characters up to U+00FF, as decodeIniText() and
// iniTextOfValue() produce; toLatin1() would lose others. The encoder writes no mark by itself, so
// it is put in front here.
QByteArray encodeIniText(const QString &text, IniEncoding encoding)
{
    const Mark *mark = markOf(encoding);
    if (!mark)
        return text.toLatin1();
    QStringEncoder encoder(mark->converter);
    return QByteArray(mark->bytes) + QByteArray(encoder.encode(text));
}

QString iniTextOfValue(const QString &value, IniEncoding encoding)
{
    // In 8-bit text each character stands for one file byte, so a value goes in as its UTF-8
    // bytes: "é" becomes the two characters U+00C3 U+00A9, which encodeIniText() writes as C3 A9.
    return encoding == IniEncoding::EightBit ? QString::fromLatin1(value.toUtf8()) : value;
}

QString iniGroupKey(const QString &group)
{
    return group.toLower();
}

QString iniValueKey(const QString &key)
{
    // A key without a slash belongs to General: "Volume" gives "general/volume", while
    // "Player/Name" gives "player/name". Lower case makes look-ups ignore case.
    return (key.contains(u'/') ? key : GeneralGroup + u'/' + key).toLower();
}

// Blank lines, comments and lines without a usable name come back with the default kind, which
// parseIniText() passes over. Headers are tested before the equals sign, so "[a=b]" is a header
// named "a=b".
IniLine splitIniLine(QStringView raw)
{
    const QStringView line = trimBlanks(raw);
    IniLine split;
    if (line.isEmpty() || isComment(line))
        return split;
    if (isHeader(line)) {
        split.kind = IniLineKind::Header;
        split.name = trimBlanks(line.mid(1, line.size() - 2)).toString();
        return split;
    }
    // The first equals sign divides the line, so "a=b=c" is the name "a" with the value "b=c". 0
    // means an empty name, -1 no equals sign at all.
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0 || trimBlanks(line.left(equals)).isEmpty())
        return split;
    split.kind = IniLineKind::Entry;
    split.name = trimBlanks(line.left(equals)).toString();
    split.value = trimBlanks(line.mid(equals + 1)).toString();
    return split;
}

IniText parseIniText(const QByteArray &bytes, int maxEntries)
{
    const IniDecoded decoded = decodeIniText(bytes);
    IniText ini;
    ini.encoding = decoded.encoding;
    ini.problem = decoded.problem;
    if (!decoded.problem.isEmpty())
        return ini;
    const bool eightBit = decoded.encoding == IniEncoding::EightBit;
    // Entries ahead of the first header belong to General.
    QString group = GeneralGroup;
    int number = 0;
    int kept = 0;
    for (const QStringView raw : QStringView(decoded.text).split(u'\n')) {
        ++number;
        const IniLine line = splitIniLine(raw);
        if (line.kind == IniLineKind::Header)
            group = line.name;
        if (line.kind != IniLineKind::Entry)
            continue;
        // Tested before counting, so exactly maxEntries entries are kept: with a cap of 2, the
        // third entry's line number is reported and the rest of the text is not parsed.
        if (kept == maxEntries) {
            ini.firstLineLeftOut = number;
            break;
        }
        ++kept;
        PeloxIniEntry entry;
        entry.line = number;
        if (eightBit) {
            // Back to the bytes as they stand in the file, then read as UTF-8. The raw bytes are
            // kept too, because fromUtf8() replaces those that are not valid UTF-8.
            entry.bytes = line.value.toLatin1();
            entry.key = QString::fromUtf8(line.name.toLatin1());
            entry.value = QString::fromUtf8(entry.bytes);
        } else {
            entry.key = line.name;
            entry.value = line.value;
            entry.bytes = QFile::encodeName(line.value);
        }
        const QString valueKey = iniValueKey(group + u'/' + entry.key);
        ini.values.insert(valueKey, entry.value);
        ini.entries.insert(valueKey, entry);
        // The group's list keeps repeated keys in file order. The move comes last because the two
        // inserts above still need the entry.
        ini.groups[iniGroupKey(group)].push_back(std::move(entry));
    }
    return ini;
}
