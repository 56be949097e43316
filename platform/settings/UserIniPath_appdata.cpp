// The user's PELOX.INI on Windows: %APPDATA%\Pelox\PELOX.INI, in the user's roaming application
// data folder, where Windows programs keep a user's settings (the toolkit's INI settings of the
// user scope live there too). A user can always write it, unlike Program Files, where an
// installed Pelox sits. Where the APPDATA variable is unset, the folder Windows records for it
// (FOLDERID_RoamingAppData) is used.
#include "UserIniPath.h"

#include <QDir>

#include <shlobj.h>
#include <windows.h>

namespace {

QString knownRoamingFolder()
{
    PWSTR folder = nullptr;
    QString path;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)))
        path = QString::fromWCharArray(folder);
    CoTaskMemFree(folder); // also when the call failed, as its documentation asks
    return path;
}

} // namespace

QString peloxUserIniPath()
{
    QString base = qEnvironmentVariable("APPDATA");
    if (base.isEmpty())
        base = knownRoamingFolder();
    if (base.isEmpty())
        return {};
    return QDir(QDir::fromNativeSeparators(base))
        .absoluteFilePath(QStringLiteral("Pelox/PELOX.INI"));
}
