// SettingsRegistry: every PELOX.INI setting declared once, with its section, key, type, default,
// range and when it takes effect, and the typed reading of each from the file in use. The
// program's readers, the settings dialog, `pelox --help` and the user guide's table all take
// their facts from this one table. [Keys] is a section of free lines (a key's code and the codes
// that act as it), read whole.
#pragma once

#include "IniText.h"

#include <QByteArray>
#include <QString>

#include <vector>

enum class Setting {
    Language,
    StartHidden,
    SerialPort,
    KeySampleMs,
    KeyIdleMs,
    Player,
    MediaPlayer,
    Tv
};

enum class SettingType {
    Text, // any text
    Choice, // one of the choices (compared without regard to case), empty for the default
    Boolean, // 1/0, true/false, yes/no, on/off
    Integer, // a whole number from minimum to maximum
};

enum class TakesEffect { AtStart, Live };

struct SettingInfo
{
    Setting setting;
    const char *section;
    const char *key;
    SettingType type;
    const char *defaultValue; // as it would be written in the file
    int minimum; // Integer only
    int maximum;
    const char *choices; // Choice only: the values, separated by '|'
    TakesEffect effect;
    bool linuxOnly;
    // The default in words, as the user guide's table and --help show it.
    const char *defaultInWords;
    // What it does, in one short line for --help.
    const char *summary;
};

// Every setting, in the order the user guide and --help list them.
const std::vector<SettingInfo> &settingsRegistry();
const SettingInfo &settingInfo(Setting setting);
// The declared setting of [section] key, compared without regard to case; nullptr when none.
const SettingInfo *findSetting(const QString &section, const QString &key);
// The same for a name "Section/Key".
const SettingInfo *findSetting(const QString &sectionAndKey);
// The free section of key codes.
extern const char *const KeysSection;

// A setting as read from the file in use.
struct SettingValue
{
    QString text; // as written, or the default when the key is not written
    QByteArray bytes; // the value's bytes (see PeloxIniEntry), or the default's
    bool written = false; // the file holds the key
    int line = 0; // its last line, when written
    QString path; // the file in use (empty without one)
};

SettingValue settingValue(Setting setting);
// The value as written (or the default).
QString settingText(Setting setting);
// The value's bytes, for a setting that names a file (the port).
QByteArray settingBytes(Setting setting);
// A Boolean setting: the value written when it is one, else the default.
bool settingBool(Setting setting);

// Parses text as a Boolean setting's value; false when text is none of the words.
bool parseSettingBool(const QString &text, bool &value);

// Every line of the [Keys] section of the file in use (see peloxIniGroup).
std::vector<PeloxIniEntry> keysSectionLines(QString *path = nullptr);

// The settings as --help lists them: one line each, section, key, default, when read.
QString settingsUsage();
