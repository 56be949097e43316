// Reads one section of an INI file line by line, keeping the line numbers.
#include "IniSectionLines.h"

#include <QFile>
#include <QTextStream>

// Makes a single pass with one flag, inSection, which each header line sets or clears; only lines
// read while it is set are split into key and value.
std::vector<KeySettingLine> iniSectionLines(const QString &path, const QString &section)
{
    std::vector<KeySettingLine> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&file);
    bool inSection = false;
    // Counts skipped lines too, so number stays the line's place in the file, from 1.
    for (int number = 1; !in.atEnd(); ++number) {
        const QString text = in.readLine().trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char(';'))
            || text.startsWith(QLatin1Char('#')))
            continue;
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            inSection = text.mid(1, text.size() - 2).trimmed() == section;
            continue;
        }
        if (!inSection)
            continue;
        // Cut before '=' is looked for: "a = 5 ; b=c" gives key "a" and value "5", while "a ; b=c"
        // has no '=' left.
        const QString content = text.section(QLatin1Char(';'), 0, 0);
        const int equals = content.indexOf(QLatin1Char('='));
        if (equals < 0)
            lines.push_back({ number, content.trimmed(), QString() });
        else
            lines.push_back(
                { number, content.left(equals).trimmed(), content.mid(equals + 1).trimmed() });
    }
    return lines;
}
