// The user and the session a Pelox runs in, on Windows: the user's name and the Windows session
// the process belongs to (each logged-on user, and each remote desktop, has its own).
#include "SingleInstance.h"

#include <windows.h>

QString currentSingleInstanceName()
{
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return singleInstanceName(qEnvironmentVariable("USERNAME"), QString::number(session));
}
