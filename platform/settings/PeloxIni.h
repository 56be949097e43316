// PELOX.INI: the program's one settings file, in INI format. It is looked up in the current
// directory first, then beside the executable, then in the user's own file (Linux:
// $XDG_CONFIG_HOME/pelox/PELOX.INI, Windows: %APPDATA%\Pelox\PELOX.INI); the first name found
// there is the file in use, and without any every setting keeps its built-in value. Keys are
// "Group/Key", for example "Serial/Port" or "Linux/Player"; a key without a group is one of
// [General]; names are compared without regard to case. Values are taken as written, and the
// file may be 8-bit, marked UTF-8 or marked UTF-16 (see IniText.h); the typed reading of each
// setting is SettingsRegistry's. The places are looked at when a watch of them notices a change
// and at least once a second, never on every question. The file is parsed once and again only
// when the thing at its name changes (its modification time, size or rights, or another file or
// link in its place), once that change has settled: half a second without a further change, and
// no program still writing it. A file that cannot be used (larger than PeloxIniMaxBytes,
// unreadable, a FIFO or a device, or no text Pelox reads) is named on stderr with the reason, and
// the built-in settings apply. Both threads may ask for settings on every cycle; every function
// here is thread-safe.
#pragma once

#include "IniText.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

// The largest settings file read; a larger one is refused whole.
constexpr std::int64_t PeloxIniMaxBytes = 1 << 20;
// The "key=value" lines kept from one file; those after are left out, and stderr says so.
constexpr int PeloxIniMaxEntries = 10000;
// How long a changed file must stay unchanged before it is used.
constexpr int PeloxIniSettleMs = 500;

// The places looked in, in order: the current directory's PELOX.INI, the one beside the
// executable (only with a QCoreApplication), then the user's configuration file where the
// platform has one.
QStringList peloxIniCandidates();

// The path of the first place that holds something named PELOX.INI (a file, or a FIFO, a folder,
// a device: anything but nothing or a link to nothing), or an empty text when there is none.
QString peloxIniPath();

// Makes the next question look at the places at once. The places are otherwise looked at when a
// watch notices a change in them, and at least once a second: a program that changes its current
// directory or the environment the user's place comes from calls this to have it seen at once.
void peloxIniLookAgain();

// The value of key in PELOX.INI, as a text, or fallback when the file or the key is missing. When
// a key is written more than once in its group, the last line counts.
QVariant peloxSetting(const QString &key, const QVariant &fallback = {});

// The last "key=value" line of "Group/Key" (a key without a group is one of [General]) in the
// file in use, or nothing; path as for peloxIniGroup.
std::optional<PeloxIniEntry> peloxIniEntry(const QString &key, QString *path = nullptr);

// Every "key=value" line of [group] in the file in use, in file order, repeated keys and all
// (lines before the first group header count as [General]); empty without a file or group.
// Group names are compared without regard to case. When path is given it receives the path of the
// file the lines came from (empty without a file), so that a message about a line names that very
// file.
std::vector<PeloxIniEntry> peloxIniGroup(const QString &group, QString *path = nullptr);

// Why the file in use is not used, as one line for a user ("settings file PATH is UTF-32 text,
// ...; the built-in settings apply"), or an empty text when it is used or there is none. The
// same line goes to stderr once, when the file is read.
QString peloxIniProblem();

// How the file in use is stored (EightBit without one).
IniEncoding peloxIniEncoding();

// Whether the last look found the file changed and still settling: the answers come from the
// previous copy until it has settled, so whoever watches the file should look again shortly.
bool peloxIniSettling();
