// The platform half of SerialPort: the few operations on a native port handle that differ
// between Win32 (kernel32) and POSIX (termios). SerialPort.cpp holds everything shared (the
// failure count, the lock, the write loop); serialport_win32.cpp or serialport_posix.cpp, chosen
// by CMake, implements these. A handle is an intptr_t whose meaning belongs to the backend (a
// Win32 HANDLE; a pointer to the POSIX backend's own record); -1 means not open. SerialPort takes
// its lock around every call, so a backend need not be thread-safe for one handle.
#pragma once

#include <cstdint>

namespace serial_native {

constexpr std::intptr_t InvalidHandle = -1;

// Opens and configures the port (57600-style raw line, time-outs as given). Returns the handle,
// or InvalidHandle when the port cannot be opened or its time-outs are refused.
std::intptr_t open(const char *portName, std::uint32_t baudRate, bool assertDtr,
    std::uint32_t readTimeoutConstant);
// Reads one byte, waiting at most the configured per-byte time-out. False when none came.
bool readByte(std::intptr_t handle, std::uint8_t &byte);
// Offers one byte to the port; true when it was taken.
bool writeByte(std::intptr_t handle, std::uint8_t byte);
// Aborts pending I/O and empties both buffers.
void purge(std::intptr_t handle);
// Aborts pending reads and closes the handle.
void close(std::intptr_t handle);

} // namespace serial_native
