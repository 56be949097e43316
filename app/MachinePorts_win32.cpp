// MachinePorts on Windows: the COM ports Windows lists under
// HKLM\HARDWARE\DEVICEMAP\SERIALCOMM (each value's data is a port's name), and a refused or
// shared-away open as a port held by another program.
#include "MachinePorts.h"

#include <windows.h>

QStringList machineSerialPorts()
{
    QStringList ports;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = DWORD(std::size(name));
        wchar_t data[256] = {};
        DWORD dataBytes = sizeof data - sizeof(wchar_t); // room for a terminating NUL
        DWORD type = 0;
        const LONG result = RegEnumValueW(key, index, name, &nameLength, nullptr, &type,
            reinterpret_cast<BYTE *>(data), &dataBytes);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const QString port = QString::fromWCharArray(data, int(dataBytes / sizeof(wchar_t)))
                                 .section(QChar(0), 0, 0)
                                 .trimmed();
        if (!port.isEmpty() && !ports.contains(port))
            ports << port;
    }
    RegCloseKey(key);
    sortByNumber(ports);
    return ports;
}

bool portHeldElsewhere(int errorCode)
{
    return errorCode == ERROR_ACCESS_DENIED || errorCode == ERROR_SHARING_VIOLATION;
}
