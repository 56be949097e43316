// The table of PELOX.INI's settings and the typed reading of each through the parsed copy of the
// file in use (PeloxIni).
#include "SettingsRegistry.h"

#include "PeloxIni.h"

#include <QStringList>

// Answers questions about PELOX.INI's settings from a constant table with one row per setting. A
// typed read goes from settingBool, settingText or settingBytes to settingValue, which finds the
// row, asks PeloxIni for "Section/Key" and puts in the row's default when no line is found.
// Nothing read from the file is kept here, so each call asks PeloxIni again. The help text is
// built from the same rows, while the [Keys] lines have no rows and are handed on as they come.
const char *const KeysSection = "Keys";

const std::vector<SettingInfo> &settingsRegistry()
{
    // Built on the first call and never changed afterwards, so references and pointers to its rows
    // stay valid and both threads may read them. The ranges and choices are only declared here;
    // settingValue does not apply them.
    static const std::vector<SettingInfo> table = {
        { Setting::Language, "General", "Language", SettingType::Choice, "", 0, 0, "fr|en",
            TakesEffect::AtStart, false,
            "the user's language: English where it is English, else the original French texts "
            "(also in a C or POSIX locale)",
            "the window's language: fr or en (empty: the user's language)" },
        { Setting::StartHidden, "General", "StartHidden", SettingType::Boolean, "0", 0, 0, "",
            TakesEffect::AtStart, false, "`0`: the window shows at start",
            "1: start with the tray icon only, as --hidden does" },
        { Setting::SerialPort, "Serial", "Port", SettingType::Text, "COM1", 0, 0, "",
            TakesEffect::AtStart, false, "`COM1`", "the display unit's serial port" },
        { Setting::KeySampleMs, "Remote", "KeySampleMs", SettingType::Integer, "31", 0, 400, "",
            TakesEffect::AtStart, false, "`31`",
            "milliseconds between key reads in the pause, 0 to 400 (0: none)" },
        { Setting::KeyIdleMs, "Remote", "KeyIdleMs", SettingType::Integer, "5000", 0, 3600000, "",
            TakesEffect::AtStart, false, "`5000`",
            "milliseconds without a key before the reads slow to 16 a second (0: never)" },
        { Setting::Player, "Linux", "Player", SettingType::Text, "", 0, 0, "", TakesEffect::Live,
            true,
            "empty: the most recently active player (the last that started playing or got a "
            "command), else the one playing, else the first by bus name",
            "the MPRIS player of the Winamp mode (bus-name suffix)" },
        { Setting::MediaPlayer, "Linux", "MediaPlayer", SettingType::Text, "", 0, 0, "",
            TakesEffect::Live, true, "empty: no Media Player",
            "the MPRIS player of the Media Player mode" },
        { Setting::Tv, "Linux", "Tv", SettingType::Text, "", 0, 0, "", TakesEffect::Live, true,
            "empty: no TV viewer", "the MPRIS player of the TV mode" },
    };
    return table;
}

// Matches the setting field instead of indexing by the enum's value, so rows may be reordered for
// the help text without breaking lookups.
const SettingInfo &settingInfo(Setting setting)
{
    for (const SettingInfo &info : settingsRegistry())
        if (info.setting == setting)
            return info;
    // Keeps the reference valid in every case; a new Setting added without a row would be read as
    // Language.
    return settingsRegistry().front(); // every Setting has a row
}

const SettingInfo *findSetting(const QString &section, const QString &key)
{
    for (const SettingInfo &info : settingsRegistry())
        if (section.compare(QLatin1String(info.section), Qt::CaseInsensitive) == 0
            && key.compare(QLatin1String(info.key), Qt::CaseInsensitive) == 0)
            return &info;
    return nullptr;
}

const SettingInfo *findSetting(const QString &sectionAndKey)
{
    // Splits at the first slash only: "Linux/Player" gives "Linux" and "Player", and "a/b/c" gives
    // "a" and "b/c". A name without a slash leaves the key empty, which matches no row, so
    // [General] is not assumed here as it is in peloxIniEntry.
    return findSetting(sectionAndKey.section(u'/', 0, 0), sectionAndKey.section(u'/', 1));
}

SettingValue settingValue(Setting setting)
{
    const SettingInfo &info = settingInfo(setting);
    SettingValue value;
    // The path is handed over before the test below, so a default can still name the file that
    // lacks the key.
    const std::optional<PeloxIniEntry> entry
        = peloxIniEntry(QLatin1String(info.section) + u'/' + QLatin1String(info.key), &value.path);
    // Only a missing line brings in the default. A line with an unsuitable value is returned as
    // written: KeySampleMs=900 gives "900" although the row's maximum is 400.
    if (!entry) {
        value.text = QString::fromLatin1(info.defaultValue);
        value.bytes = QByteArray(info.defaultValue);
        return value;
    }
    value.text = entry->value;
    value.bytes = entry->bytes;
    value.written = true;
    value.line = entry->line;
    return value;
}

QString settingText(Setting setting)
{
    return settingValue(setting).text;
}

QByteArray settingBytes(Setting setting)
{
    return settingValue(setting).bytes;
}

// Compares the whole text without trimming, so "YES" is accepted but "yes " and "2" are not. On
// failure value is left untouched.
bool parseSettingBool(const QString &text, bool &value)
{
    static const struct
    {
        const char *word;
        bool value;
    } words[] = { { "1", true }, { "true", true }, { "yes", true }, { "on", true }, { "0", false },
        { "false", false }, { "no", false }, { "off", false } };
    for (const auto &word : words)
        if (text.compare(QLatin1String(word.word), Qt::CaseInsensitive) == 0) {
            value = word.value;
            return true;
        }
    return false;
}

bool settingBool(Setting setting)
{
    // Stays false when the row's default is no Boolean word, as with a setting whose default is
    // empty.
    bool fallback = false;
    parseSettingBool(QString::fromLatin1(settingInfo(setting).defaultValue), fallback);
    bool value = fallback;
    // The condition is evaluated first, so value already holds the parsed word when it is
    // returned. StartHidden=maybe fails to parse and gives the default "0", that is false.
    return parseSettingBool(settingText(setting), value) ? value : fallback;
}

std::vector<PeloxIniEntry> keysSectionLines(QString *path)
{
    return peloxIniGroup(QLatin1String(KeysSection), path);
}

QString settingsUsage()
{
    QStringList lines;
    const auto add = [&lines](const QString &name, const QString &when, const char *summary) {
        // The width of -30 pads the name on the right so that the second column lines up; a longer
        // name is not cut. The second arg fills the lowest marker left, so a name must not contain
        // one such as %1.
        lines << QStringLiteral("  %1 %2").arg(name, -30).arg(when)
              << QStringLiteral("      ") + QLatin1String(summary);
    };
    for (const SettingInfo &info : settingsRegistry()) {
        QString when = info.effect == TakesEffect::AtStart ? QStringLiteral("read at start")
                                                           : QStringLiteral("followed live");
        if (info.linuxOnly)
            when += QStringLiteral(", Linux only");
        // The three texts go in with one call, so a percent sign in a default would not be taken
        // for a marker.
        add(QStringLiteral("[%1] %2=%3")
                .arg(QLatin1String(info.section), QLatin1String(info.key),
                    QLatin1String(info.defaultValue)),
            when, info.summary);
    }
    // Added by hand after the loop because the section's keys are codes, which no table row can
    // list.
    add(QStringLiteral("[%1] CODE=CODES").arg(QLatin1String(KeysSection)),
        QStringLiteral("followed live"), "more codes that act as a key of the remote");
    // join puts line ends only between lines, so the last one is added here.
    return lines.join(u'\n') + u'\n';
}
