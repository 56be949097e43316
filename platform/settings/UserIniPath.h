// Where the platform keeps a user's own PELOX.INI, looked in after the current directory and the
// executable's folder. CMake picks the implementation: the XDG configuration folder on Linux,
// %APPDATA%\Pelox on Windows.
#pragma once

#include <QString>

// The path of the user's PELOX.INI (the file may not exist), or an empty text where the platform
// has no such place.
QString peloxUserIniPath();
