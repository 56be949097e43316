// The session a Pelox runs in, on Windows: the user and the Windows session the process belongs
// to (each logged-on user, and each remote desktop, has its own). The lock goes into the user's
// temporary folder; the pipe's name carries the same hash.
#include "SingleInstance.h"

#include <QDir>

#include <windows.h>

SessionPlaces currentSessionPlaces()
{
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    const QString name
        = singleInstanceName(qEnvironmentVariable("USERNAME"), QString::number(session));
    return { QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock")), name };
}
