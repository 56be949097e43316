// The device path that the POSIX serial backend opens for a port name: Windows-style names
// "COM1", "COM2", ... stand for the first, second, ... standard serial port (/dev/ttyS0,
// /dev/ttyS1, ...); every other name is taken as a device path as it stands (for instance
// /dev/ttyUSB0 or the emulator's link).
#pragma once

#include <string>

std::string posixPortPath(const char *portName);
