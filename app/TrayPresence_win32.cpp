// Windows: the notification area is part of the taskbar's window, which the shell makes (Explorer
// on Windows, Wine's explorer in a virtual desktop); without a shell there is no tray, whatever
// Qt says.
#include "TrayPresence.h"

#include <windows.h>

bool desktopHasTray()
{
    return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
}
