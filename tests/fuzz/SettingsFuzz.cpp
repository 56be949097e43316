// Fuzzing harness: PELOX.INI's text as the settings layer parses it, and the [Keys], [Serial] and
// [Linux] settings read from it. The input is the file's bytes, any of them. Besides the
// sanitizers: every line kept is a trimmed key and value with its line's number, in file order;
// a setting's value is its last line's text after the first '=', as written (its bytes too, in an
// 8-bit file), found whatever the case of its section and key; the lines written
// back as a file parse to the same lines; a smaller cap keeps a prefix and names the first line
// left out; and [Keys] keeps to its caps and gives only usable aliases: a code of the table's
// rows, never no-key, never a row's own code, never one code to two rows.
#include "FuzzCheck.h"
#include "IniText.h"
#include "KeyMap.h"
#include "KeySection.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
// Every line kept, with its group, in file order.
struct Placed
{
    QString group;
    PeloxIniEntry entry;
};

std::vector<Placed> inFileOrder(const IniText &ini)
{
    std::vector<Placed> all;
    for (auto group = ini.groups.cbegin(); group != ini.groups.cend(); ++group)
        for (const PeloxIniEntry &entry : group.value())
            all.push_back({ group.key(), entry });
    std::sort(all.begin(), all.end(),
        [](const Placed &a, const Placed &b) { return a.entry.line < b.entry.line; });
    return all;
}

// The decoded text as the file's characters: an 8-bit file's bytes as UTF-8 text.
QString asWritten(const IniDecoded &decoded, QStringView piece)
{
    return decoded.encoding == IniEncoding::EightBit ? QString::fromUtf8(piece.toLatin1())
                                                     : piece.toString();
}

void checkLines(
    const std::vector<Placed> &all, const IniDecoded &decoded, const QList<QStringView> &rawLines)
{
    for (std::size_t i = 0; i < all.size(); ++i) {
        const PeloxIniEntry &entry = all[i].entry;
        fuzzCheck(entry.line >= 1 && entry.line <= rawLines.size(), "a line number of the file");
        fuzzCheck(i == 0 || all[i - 1].entry.line < entry.line, "one entry a line");
        const IniLine split = splitIniLine(rawLines[entry.line - 1]);
        fuzzCheck(split.kind == IniLineKind::Entry && !split.name.isEmpty()
                && !split.name.contains(u'=') && asWritten(decoded, split.name) == entry.key,
            "a key is the line's text before '=', not empty");
        const QStringView raw = rawLines[entry.line - 1];
        const QString after = asWritten(decoded, raw.mid(raw.indexOf(u'=') + 1));
        fuzzCheck(after.trimmed() == entry.value.trimmed(),
            "the value is the line's text after '=', as written");
        fuzzCheck(
            decoded.encoding != IniEncoding::EightBit || entry.bytes == split.value.toLatin1(),
            "an 8-bit file's value keeps its bytes");
    }
}

// The settings the program reads: each has the value of the last line of its key in its group.
void checkSettings(const IniText &ini, const std::vector<Placed> &all)
{
    const char *const keys[]
        = { "Serial/Port", "Linux/Player", "Linux/MediaPlayer", "Linux/Tv", "General/Language" };
    for (const char *key : keys) {
        const QString name = QString::fromLatin1(key);
        const QString group = name.section(u'/', 0, 0), field = name.section(u'/', 1);
        const Placed *last = nullptr;
        for (const Placed &placed : all)
            if (placed.group == iniGroupKey(group)
                && placed.entry.key.compare(field, Qt::CaseInsensitive) == 0)
                last = &placed;
        const auto found = ini.values.constFind(iniValueKey(name.toUpper()));
        fuzzCheck((found != ini.values.constEnd()) == (last != nullptr), "a setting is found");
        fuzzCheck(!last || *found == last->entry.value, "the last line of a key counts");
    }
}

// The lines written back, a header before each, parse to the same groups, keys and values.
void checkWrittenBack(
    const std::vector<Placed> &all, const IniDecoded &decoded, const QList<QStringView> &rawLines)
{
    QString text;
    for (const Placed &placed : all)
        text += u'[' + placed.group + QStringLiteral("]\n")
            + rawLines[placed.entry.line - 1].toString() + u'\n';
    const std::vector<Placed> again
        = inFileOrder(parseIniText(encodeIniText(text, decoded.encoding), PeloxIniMaxEntries));
    fuzzCheck(again.size() == all.size(), "written back, the same number of lines");
    for (std::size_t i = 0; i < all.size(); ++i)
        fuzzCheck(again[i].group == all[i].group && again[i].entry.key == all[i].entry.key
                && again[i].entry.value == all[i].entry.value,
            "written back, the same lines");
}

void checkCap(const QByteArray &bytes, int cap, const std::vector<Placed> &all)
{
    const IniText capped = parseIniText(bytes, cap);
    const std::vector<Placed> kept = inFileOrder(capped);
    fuzzCheck(kept.size() == std::min<std::size_t>(all.size(), std::size_t(cap)), "cap kept");
    for (std::size_t i = 0; i < kept.size(); ++i)
        fuzzCheck(kept[i].entry.line == all[i].entry.line, "a cap keeps a prefix");
    const int expected = all.size() > std::size_t(cap) ? all[std::size_t(cap)].entry.line : 0;
    fuzzCheck(capped.firstLineLeftOut == expected, "the first line left out is named");
}

void checkKeys(const std::vector<PeloxIniEntry> &entries)
{
    const KeySection section = keySection(entries);
    fuzzCheck(section.lines.size() <= entries.size(), "the section keeps lines of the file");
    int codes = 0;
    for (std::size_t i = 0; i < section.lines.size(); ++i) {
        fuzzCheck(section.lines[i].line == entries[i].line, "the section keeps a prefix");
        codes += std::max<int>(1, int(section.lines[i].value.count(u',')) + 1);
    }
    fuzzCheck(codes <= MaxKeyCodes, "at most the cap of codes");
    fuzzCheck((section.firstLineLeftOut != 0) == (section.lines.size() < entries.size()),
        "a section cut names where");

    const KeySectionReading reading = readKeySection(QStringLiteral("PELOX.INI"), section);
    fuzzCheck(reading.messages.size() <= MaxKeyMessages + 2, "messages capped");
    for (const QString &message : reading.messages)
        fuzzCheck(message.startsWith(QLatin1String("PELOX.INI:")), "a message names the file");
    QSet<std::uint32_t> given;
    for (const KeyAlias &alias : reading.aliases) {
        fuzzCheck(findKeyRow(alias.rowCode) != nullptr, "an alias names a row of the table");
        fuzzCheck(alias.code != 0xFFFFFFFFu, "no key is never an alias");
        fuzzCheck(alias.code != alias.rowCode, "no row's own code as its alias");
        fuzzCheck(!given.contains(alias.code), "one code, one row");
        given.insert(alias.code);
    }
    fuzzCheck(reading.aliases.size() <= std::size_t(MaxKeyCodes), "at most the cap of aliases");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const IniText ini = parseIniText(bytes, PeloxIniMaxEntries);
    const IniDecoded decoded = decodeIniText(bytes);
    fuzzCheck(decoded.problem == ini.problem, "a file refused is refused whole");
    fuzzCheck(decoded.problem.isEmpty() || ini.groups.isEmpty(), "nothing of a refused file");
    const QList<QStringView> rawLines = QStringView(decoded.text).split(u'\n');
    const std::vector<Placed> all = inFileOrder(ini);
    checkLines(all, decoded, rawLines);
    checkSettings(ini, all);
    checkWrittenBack(all, decoded, rawLines);
    checkCap(bytes, size > 0 ? data[0] % 8 : 0, all);
    checkKeys(ini.groups.value(iniGroupKey(QStringLiteral("Keys"))));
    return 0;
}
