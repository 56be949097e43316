// Chooses the window's language and installs its translation from the program's resources.
#include "Translation.h"

#include "SettingsRegistry.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace {
// The languages there are texts for; French is the texts' own.
const char *const Languages[] = { "fr", "en" };

// "fr" or "en" for a language tag of either ("en-GB", "fr_CA", "EN"), else empty.
QString knownLanguage(const QString &tag)
{
    const QString primary
        = tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).trimmed().toLower();
    for (const char *language : Languages) {
        if (primary == QLatin1String(language))
            return primary;
    }
    return {};
}
} // namespace

QString chooseLanguage(const QStringList &uiLanguages, const QString &setting)
{
    const QString configured = knownLanguage(setting);
    if (!configured.isEmpty())
        return configured;
    for (const QString &tag : uiLanguages) {
        const QString language = knownLanguage(tag);
        if (!language.isEmpty())
            return language;
    }
    return QStringLiteral("fr");
}

QString installTranslation(QCoreApplication &app)
{
    const QString setting = settingText(Setting::Language);
    // A C or POSIX locale keeps the original texts, whatever LANGUAGE says (as gettext does).
    const QLocale system = QLocale::system();
    const QStringList uiLanguages = system.language() == QLocale::C
        ? QStringList { QStringLiteral("C") }
        : system.uiLanguages();
    const QString language = chooseLanguage(uiLanguages, setting);
    if (language == QLatin1String("fr"))
        return language;
    // Lives as long as the application.
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral(":/i18n/pelox_") + language + QStringLiteral(".qm")))
        QCoreApplication::installTranslator(translator);
    return language;
}
