// KeySettings: the [Keys] section of PELOX.INI, read once at start-up. Its aliases go to the
// worker; each entry left out is reported on standard error, one line each, naming the file, the
// line and the reason, and never stops the start.
#pragma once

#include "KeyAliases.h"

#include <QString>

#include <cstdio>
#include <vector>

// "PATH:LINE: [Keys] REASON"
QString keySettingMessage(const QString &path, const KeySettingProblem &problem);

// The aliases of the [Keys] section of the file at path (none without the file or the section);
// the problems are written to errors.
std::vector<KeyAlias> keyAliasesFromFile(const QString &path, std::FILE *errors);

// The same for the PELOX.INI in use, reporting on standard error.
std::vector<KeyAlias> configuredKeyAliases();
