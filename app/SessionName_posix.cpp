// The session a Pelox runs in, on Linux: the user, and the session's own D-Bus bus (every program
// of a desktop session shares it), else the login session's number, else the display. The lock
// and the socket go into the user's runtime folder ($XDG_RUNTIME_DIR, or the private folder Qt
// makes in its place), which no other user can write.
#include "SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

SessionPlaces currentSessionPlaces()
{
    QString session = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    for (const char *name : { "XDG_SESSION_ID", "WAYLAND_DISPLAY", "DISPLAY" }) {
        if (session.isEmpty())
            session = qEnvironmentVariable(name);
    }
    const QString name = singleInstanceName(QString::number(::getuid()), session);
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    return { folder.filePath(name + QStringLiteral(".lock")),
        folder.filePath(name + QStringLiteral(".socket")) };
}
