// IniText: the text of a PELOX.INI turned into groups of "key=value" lines. A pure function over
// the file's bytes, so that the reading of the file, its checks and this parsing stay apart and
// the parsing can be tried on any input. Values are taken as written: the text after the first
// '=' with the blanks around it removed, commas, semicolons, quotes and all, since a port path or
// a player's name may hold any of them.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// One "key=value" line of a group, as written in the file: key and value with the spaces around
// them removed (the value otherwise untouched: no unquoting, no splitting at commas, no comment
// after it), and the line's number in the file, counted from 1.
struct PeloxIniEntry
{
    QString key;
    QString value;
    int line = 0;
};

struct IniText
{
    // Every group's lines in file order, repeated keys and all; lines before the first header
    // belong to [General]. Only groups that hold a line are present.
    QHash<QString, std::vector<PeloxIniEntry>> groups;
    // "Group/Key" to the value of the key's last line in the group.
    QHash<QString, QString> values;
    // The number of the first "key=value" line left out once maxEntries were kept; 0 when none.
    int firstLineLeftOut = 0;
};

// Parses the file's bytes (UTF-8, a leading byte order mark skipped), keeping at most maxEntries
// lines. Blank lines, comment lines (their first character ';' or '#'), and lines without a key
// before '=' are skipped; "[name]" starts group name (blanks inside the brackets removed).
IniText parseIniText(const QByteArray &bytes, int maxEntries);

// The key of peloxSetting's "Group/Key" as it is kept in IniText::values: a key without a group,
// or in group "General", is a key of [General].
QString iniValueKey(const QString &key);
