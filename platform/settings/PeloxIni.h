// PELOX.INI: the program's one settings file, in INI format. It is looked up in the current
// directory first and then beside the executable; without it every setting keeps its built-in
// value. Keys are "Group/Key", for example "Serial/Port" or "Linux/Player".
#pragma once

#include <QString>
#include <QVariant>

// The path of the PELOX.INI in use, or an empty text when there is none.
QString peloxIniPath();

// The value of key in PELOX.INI, or fallback when the file or the key is missing.
QVariant peloxSetting(const QString &key, const QVariant &fallback = {});
