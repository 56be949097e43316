// Linux: Qt knows whether a StatusNotifierItem host or an XEmbed system tray is there.
#include "TrayPresence.h"

#include <QSystemTrayIcon>

bool desktopHasTray()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}
