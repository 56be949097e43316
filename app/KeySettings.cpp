// KeySettings: reads [Keys], parses it, and reports what was left out.
#include "KeySettings.h"

#include "IniSectionLines.h"
#include "PeloxIni.h"

#include <QDir>

QString keySettingMessage(const QString &path, const KeySettingProblem &problem)
{
    return QStringLiteral("%1:%2: [Keys] %3")
        .arg(QDir::toNativeSeparators(path))
        .arg(problem.line)
        .arg(problem.reason);
}

std::vector<KeyAlias> keyAliasesFromFile(const QString &path, std::FILE *errors)
{
    if (path.isEmpty())
        return {};
    const KeyAliases parsed = parseKeyAliases(iniSectionLines(path, QStringLiteral("Keys")));
    for (const KeySettingProblem &problem : parsed.problems)
        std::fprintf(errors, "%s\n", keySettingMessage(path, problem).toLocal8Bit().constData());
    std::fflush(errors);
    return parsed.aliases;
}

std::vector<KeyAlias> configuredKeyAliases()
{
    return keyAliasesFromFile(peloxIniPath(), stderr);
}
