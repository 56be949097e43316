// MachinePorts: the serial ports of this machine, by the names that stay the same, for the
// settings dialog's list; and whether a port's refusal means another program holds it. CMake
// picks the implementation: /dev on Linux, the registry's list of COM ports on Windows.
#pragma once

#include <QStringList>

// Linux: /dev/serial/by-id/* first (a USB adapter's name that survives a replug), then ttyS*,
// ttyUSB* and ttyACM* in number order. Windows: the COM ports in
// HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, in number order.
QStringList machineSerialPorts();

// Sorts names by their text before a trailing number, then by that number (COM2 before COM10).
void sortByNumber(QStringList &names);

// Whether the system's code of a failed open (SerialPort::errorCode) says that another program
// has the port open.
bool portHeldElsewhere(int errorCode);
