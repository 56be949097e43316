// PELOX.INI: the program's one settings file, in INI format. It is looked up in the current
// directory first, then beside the executable, then in the user's own file (Linux:
// $XDG_CONFIG_HOME/pelox/PELOX.INI, Windows: %APPDATA%\Pelox\PELOX.INI); the first one found
// is the file in use, and without
// any every setting keeps its built-in value. Keys are "Group/Key", for example "Serial/Port" or
// "Linux/Player". The file is parsed once and again only when its modification time or size
// changes (or another file takes its place), so both threads may ask for settings on every cycle;
// every function here is thread-safe.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// One "key=value" line of a group, as written in the file: key and value with the spaces around
// them removed (the value otherwise untouched: no unquoting, no splitting at commas), and the
// line's number in the file, counted from 1.
struct PeloxIniEntry
{
    QString key;
    QString value;
    int line = 0;
};

// The places looked in, in order: the current directory's PELOX.INI, the one beside the
// executable (only with a QCoreApplication), then the user's configuration file where the
// platform has one.
QStringList peloxIniCandidates();

// The path of the PELOX.INI in use, or an empty text when there is none.
QString peloxIniPath();

// The value of key in PELOX.INI, or fallback when the file or the key is missing.
QVariant peloxSetting(const QString &key, const QVariant &fallback = {});

// Every "key=value" line of [group] in the file in use, in file order, repeated keys and all
// (lines before the first group header count as [General]); empty without a file or group.
// Group names are compared exactly. When path is given it receives the path of the file the lines
// came from (empty without a file), so that a message about a line names that very file.
std::vector<PeloxIniEntry> peloxIniGroup(const QString &group, QString *path = nullptr);
