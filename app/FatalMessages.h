// The two start-up failures the application cannot run with, each a modal message with the
// caption "Pelox": the original's text first, then what went wrong and where the settings are,
// and the choices the user has. Close (the default: Return answers it) ends the process with exit
// status 0, as the original's OK did.
#pragma once

#include <QString>

enum class FatalChoice { Close, Settings, WaitForPlayer };

// No player was found: "Wait for a player" or Close. details: the lines below the first ones.
FatalChoice askPlayerMissing(const QString &details);
// The serial port could not be opened (missing, already held, or not configurable): Settings…
// or Close.
FatalChoice askPortUnavailable(const QString &details);
// Ends the process as the original did after its message.
[[noreturn]] void endAfterFatal();

// The first lines of the no-player message on this platform (the original's on Windows; on Linux
// they speak of a media player).
QString playerMissingText();

// Where the settings are, for a message: the file in use, or where to make one.
QString settingsFileLine(const QString &fileInUse, const QString &userFile);
// The same for the PELOX.INI in use now, and the user's own one.
QString currentSettingsFileLine();
// The lines below the port message's first ones: the port's name, the cause, the settings file.
QString portProblemDetails(const QString &port, const QString &cause, const QString &settingsLine);
// The lines below the no-player message's first ones: why, what waiting does, the settings file.
QString playerProblemDetails(const QString &cause, const QString &settingsLine);
