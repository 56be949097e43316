// KeySection: the [Keys] lines of PELOX.INI turned into the aliases the worker applies and the
// messages for what was left out, with the limits that keep a huge section cheap: at most
// MaxKeyCodes codes are taken, and at most MaxKeyMessages problems are listed one by one, the rest
// counted on one line. Pure functions, apart from the file and its watch (KeySettings).
#pragma once

#include "KeyAliases.h"
#include "PeloxIni.h"

#include <QString>
#include <QStringList>

#include <vector>

// The codes taken from the section, counted as written (a line without a code counts as one).
constexpr int MaxKeyCodes = 1000;
// The problems listed one line each; those after are only counted.
constexpr int MaxKeyMessages = 20;

// The lines of the section within the cap, and where the cap was reached.
struct KeySection
{
    std::vector<KeySettingLine> lines; // in file order
    int firstLineLeftOut = 0; // the line that would have passed MaxKeyCodes; 0 when none did

    bool operator==(const KeySection &other) const
    {
        return lines == other.lines && firstLineLeftOut == other.firstLineLeftOut;
    }
    bool operator!=(const KeySection &other) const { return !(*this == other); }
};

// The section's lines up to the one that would pass MaxKeyCodes codes; that line and the lines
// after it are left out whole.
KeySection keySection(const std::vector<PeloxIniEntry> &entries);

struct KeySectionReading
{
    std::vector<KeyAlias> aliases;
    QStringList messages; // for the error stream, one line each
};

// "PATH:LINE: [Keys] REASON"
QString keySettingMessage(const QString &path, const KeySettingProblem &problem);

// The aliases of the section read from the file at path, and the messages naming that file: the
// first MaxKeyMessages problems, then how many more there were, then where the cap cut the
// section.
KeySectionReading readKeySection(const QString &path, const KeySection &section);
