// The user and the session a Pelox runs in, on Linux: the user's login name, and the session's
// own D-Bus bus (every program of a desktop session shares it), else the login session's number,
// else the display.
#include "SingleInstance.h"

#include <unistd.h>

QString currentSingleInstanceName()
{
    QString session = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    for (const char *name : { "XDG_SESSION_ID", "WAYLAND_DISPLAY", "DISPLAY" }) {
        if (session.isEmpty())
            session = qEnvironmentVariable(name);
    }
    return singleInstanceName(QString::number(::getuid()), session);
}
