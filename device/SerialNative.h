// The platform half of SerialPort: the few operations on a native port handle that differ
// between Win32 (kernel32) and POSIX (termios). SerialPort.cpp holds everything shared (the
// failure count, the lock, the write loop, the lost-line state); serialport_win32.cpp or
// serialport_posix.cpp, chosen by CMake, implements these. A handle is an intptr_t whose meaning
// belongs to the backend (a pointer to the backend's own record of the port); -1 means not
// open. SerialPort takes its lock around every call, so a backend need not be thread-safe for
// one handle. Errors travel as the system's own codes (errno, GetLastError); describeError turns
// one into the text a user can act on.
#pragma once

#include <cstdint>
#include <string>

namespace serial_native {

constexpr std::intptr_t InvalidHandle = -1;

// What one byte transfer came to. LineLost: the device behind the handle is gone (unplugged,
// hung up, removed by its driver); no later transfer on this handle can succeed.
enum class Transfer { Done, Nothing, LineLost };

// Opens and configures the port (57600-style raw line, time-outs as given). Returns the handle,
// or InvalidHandle when the port cannot be opened or its time-outs are refused; error then holds
// the system's code for the reason.
std::intptr_t open(const char *portName, std::uint32_t baudRate, bool assertDtr,
    std::uint32_t readTimeoutConstant, int &error);
// Reads one byte, waiting at most the configured per-byte time-out. On LineLost, error holds the
// system's code (0 for a plain hang-up).
Transfer readByte(std::intptr_t handle, std::uint8_t &byte, int &error);
// Offers the count bytes at data to the port, waiting at most the write time-out, and sets
// written to how many it took (Done means at least one). Win32 hands over one byte per WriteFile
// call; POSIX gives the kernel as many as it will take in one write(), so a frame costs the
// worker one system call rather than one per byte.
Transfer writeSome(std::intptr_t handle, const std::uint8_t *data, std::uint32_t count,
    std::uint32_t &written, int &error);
// Asks the device, without moving a byte, whether it is still there: the checks that also catch
// a removal that no transfer has run into yet (on POSIX the port name naming another device or
// none; on Win32 the driver refusing a state or error report that it gave at open). True when the
// line is gone.
bool lineGone(std::intptr_t handle, int &error);
// Aborts pending I/O and empties both buffers.
void purge(std::intptr_t handle);
// Aborts pending reads and closes the handle.
void close(std::intptr_t handle);

// The device a port name stands for, as a user would look for it (on POSIX "COM1" is
// /dev/ttyS0; every other name, and every name on Win32, is itself).
std::string devicePath(const char *portName);

// The system's text for error, with what the user can do about it where that is known (on Linux,
// for a port the user may not open, the group that owns the device). 0 means a hang-up.
std::string describeError(int error, const char *portName);

} // namespace serial_native
