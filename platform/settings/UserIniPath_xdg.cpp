// The user's PELOX.INI on Linux: $XDG_CONFIG_HOME/pelox/PELOX.INI, ~/.config/pelox/PELOX.INI when
// the variable is unset, as QStandardPaths resolves the generic configuration folder.
#include "UserIniPath.h"

#include <QDir>
#include <QStandardPaths>

QString peloxUserIniPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return {};
    return QDir(config).absoluteFilePath(QStringLiteral("pelox/PELOX.INI"));
}
