// IniSectionLines: the key=value lines of one section of an INI file, each with its line number,
// for settings whose messages must point at the line they come from (the [Keys] aliases).
#pragma once

#include "KeyAliases.h"

#include <QString>

#include <vector>

// The lines of [section] in the file at path, in file order; empty when the file cannot be read or
// has no such section. Blank lines and comments (';' or '#' first) are skipped, a ';' ends the
// value, and a line without '=' is given with an empty value. A section that appears twice gives
// the lines of both.
std::vector<KeySettingLine> iniSectionLines(const QString &path, const QString &section);
