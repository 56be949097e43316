// The [Keys] section's limits and messages around the parsing of its aliases.
#include "KeySection.h"

#include <QDir>

namespace {
// The codes a line gives, as written: its comma-separated fields, at least one.
int codesWritten(const QString &value)
{
    // Empty fields count too: "1,,3" has two commas and gives 3, and an empty value gives 1.
    return std::max<int>(1, int(value.count(QLatin1Char(','))) + 1);
}
} // namespace

KeySection keySection(const std::vector<PeloxIniEntry> &entries)
{
    KeySection section;
    int codes = 0;
    for (const PeloxIniEntry &entry : entries) {
        codes += codesWritten(entry.value);
        // The total includes this line before it is tested: after 998 codes, a line of 2 is still
        // taken, but a line of 3 makes 1001 and is left out. The loop stops there, so a shorter
        // line further on is not taken either.
        if (codes > MaxKeyCodes) {
            section.firstLineLeftOut = entry.line;
            break;
        }
        section.lines.push_back({ entry.line, entry.key, entry.value });
    }
    return section;
}

QString keySettingMessage(const QString &path, const KeySettingProblem &problem)
{
    return QStringLiteral("%1:%2: [Keys] %3")
        .arg(QDir::toNativeSeparators(path))
        .arg(problem.line)
        .arg(problem.reason);
}

KeySectionReading readKeySection(const QString &path, const KeySection &section)
{
    KeyAliases parsed = parseKeyAliases(section.lines);
    // Only the aliases are moved out; parsed.problems is still read below.
    KeySectionReading reading { std::move(parsed.aliases), {} };
    // With 25 problems, 20 are listed and the next message counts the other 5; with 20 or fewer,
    // that message is not added.
    const int listed = std::min<int>(MaxKeyMessages, int(parsed.problems.size()));
    for (int i = 0; i < listed; ++i)
        reading.messages << keySettingMessage(path, parsed.problems[std::size_t(i)]);
    if (parsed.problems.size() > std::size_t(listed))
        reading.messages << QStringLiteral(
            "%1: [Keys] %2 more entries or codes ignored; only the first %3 "
            "are listed")
                                .arg(QDir::toNativeSeparators(path))
                                .arg(parsed.problems.size() - std::size_t(listed))
                                .arg(listed);
    if (section.firstLineLeftOut > 0)
        reading.messages << keySettingMessage(path,
            { section.firstLineLeftOut,
                QStringLiteral("more than %1 codes; this line and those after it are ignored")
                    .arg(MaxKeyCodes) });
    return reading;
}
