// Parsing of PELOX.INI's text: headers, "key=value" lines and comment lines, with a cap on the
// lines kept so that a huge file costs bounded memory.
#include "IniText.h"

#include <QStringView>

namespace {
// Lines before the first header fall under this name, and iniValueKey adds the same one, so both
// sides build identical keys for IniText::values.
const QString GeneralGroup = QStringLiteral("General");

bool isComment(QStringView line)
{
    return line.startsWith(u';') || line.startsWith(u'#');
}

bool isHeader(QStringView line)
{
    return line.size() >= 2 && line.startsWith(u'[') && line.endsWith(u']');
}
} // namespace

QString iniValueKey(const QString &key)
{
    return key.contains(u'/') ? key : GeneralGroup + u'/' + key;
}

IniText parseIniText(const QByteArray &bytes, int maxEntries)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const QString text = QString::fromUtf8(bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes);
    IniText ini;
    QString group = GeneralGroup;
    int number = 0;
    int kept = 0;
    for (const QStringView raw : QStringView(text).split(u'\n')) {
        ++number;
        // Trimming also drops the carriage return that a CRLF file leaves once the text is split
        // at line feeds.
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || isComment(line))
            continue;
        if (isHeader(line)) {
            group = line.mid(1, line.size() - 2).trimmed().toString();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || line.left(equals).trimmed().isEmpty())
            continue;
        // Tested after the skips, so headers, blanks and comments use up none of the cap, and a
        // file with exactly maxEntries settings leaves firstLineLeftOut at 0.
        if (kept == maxEntries) {
            ini.firstLineLeftOut = number;
            break;
        }
        ++kept;
        PeloxIniEntry entry { line.left(equals).trimmed().toString(),
            line.mid(equals + 1).trimmed().toString(), number };
        // Inserting replaces an earlier value, so the last line wins. This must precede the
        // push_back, which moves the key and value out of entry.
        ini.values.insert(group + u'/' + entry.key, entry.value);
        ini.groups[group].push_back(std::move(entry));
    }
    return ini;
}
