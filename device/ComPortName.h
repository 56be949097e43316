// Windows-style serial port names, shared by both serial backends: "COMn" ("COM" in either case,
// then a number from 1 to 999 without a leading zero) names the n-th standard serial port. The
// Win32 backend opens every such name in the device namespace, \\.\COMn, which CreateFileA needs
// for COM10 and above and accepts for COM1 to COM9 alike, so one rule serves all; the POSIX
// backend maps it onto /dev/ttyS(n-1) (PosixPortPath.h).
#pragma once

#include <string>

// n for a "COMn" name, 0 for any other name.
int comPortNumber(const std::string &name);
// The name the Win32 backend opens: \\.\COMn for "COMn", every other name (one already in the
// \\.\ form included) as it stands.
std::string win32PortPath(const char *portName);
