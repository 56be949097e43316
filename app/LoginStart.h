// LoginStart: whether Pelox starts when the user logs in, and the switch for it, as the desktop
// keeps it: on Linux the XDG autostart entry ~/.config/autostart/pelox.desktop, on Windows the
// value "Pelox" of HKCU\Software\Microsoft\Windows\CurrentVersion\Run. Either starts Pelox with
// --wait-for-player --hidden: it waits for a player and shows only its tray icon. CMake picks the
// implementation.
#pragma once

#include <QString>

// The options a login start gives Pelox.
constexpr const char *LoginStartOptions = "--wait-for-player --hidden";

bool startsAtLogin();
// Writes or removes the entry; error receives the reason when that fails.
bool setStartAtLogin(bool start, QString *error);
// Where the entry lives, for the dialog's hint (a path, or the registry key).
QString loginStartPlace();
