// The Win32 half of SerialPort: opens a COM port with kernel32 (exclusive, not overlapped), gives
// it one-byte time-outs of 10 ms per byte plus the caller's constant (110 ms for the application),
// sets 8N1 with no flow control, DTR as asked and RTS held inactive, and moves one byte per
// ReadFile or WriteFile call. The shared logic (failure count, lock, write loop) is SerialPort.cpp.
#include "SerialNative.h"

#include <windows.h>

namespace {

static_assert(sizeof(DCB) == 28, "the DCB block is 28 bytes");

HANDLE toHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// Every read and write moves one byte, so these give 10 + constant ms per read and 110 ms per
// write without progress.
void setByteTimeouts(COMMTIMEOUTS &timeouts, DWORD readTimeoutConstant)
{
    timeouts.ReadIntervalTimeout = 20;
    timeouts.ReadTotalTimeoutMultiplier = 10;
    timeouts.ReadTotalTimeoutConstant = readTimeoutConstant;
    timeouts.WriteTotalTimeoutMultiplier = 10;
    timeouts.WriteTotalTimeoutConstant = 100;
}

// Raw 8N1 at the given rate, no hardware or XON/XOFF flow control, RTS inactive, DTR as asked.
// Whatever GetCommState filled in otherwise stays as the driver reported it.
void applyLineSettings(HANDLE port, DWORD baudRate, bool assertDtr)
{
    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    GetCommState(port, &dcb); // a port that will not report keeps the zeroed block
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = baudRate;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fDtrControl = assertDtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    SetCommState(port, &dcb); // a refused line setting still leaves a usable port
}

} // namespace

namespace serial_native {

std::intptr_t open(
    const char *portName, std::uint32_t baudRate, bool assertDtr, std::uint32_t readTimeoutConstant)
{
    HANDLE port = CreateFileA(portName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return InvalidHandle;

    COMMTIMEOUTS timeouts;
    bool timed = GetCommTimeouts(port, &timeouts);
    if (timed) {
        setByteTimeouts(timeouts, readTimeoutConstant);
        timed = SetCommTimeouts(port, &timeouts);
    }
    if (!timed) {
        CloseHandle(port); // not usable as a serial port: do not keep it held
        return InvalidHandle;
    }

    applyLineSettings(port, baudRate, assertDtr);
    return reinterpret_cast<std::intptr_t>(port);
}

bool readByte(std::intptr_t handle, std::uint8_t &byte)
{
    DWORD transferred = 0;
    // Only the transferred count decides: a time-out and a failed call both leave it at 0.
    ReadFile(toHandle(handle), &byte, 1, &transferred, nullptr);
    return transferred == 1;
}

bool writeByte(std::intptr_t handle, std::uint8_t byte)
{
    DWORD transferred = 0;
    WriteFile(toHandle(handle), &byte, 1, &transferred, nullptr);
    return transferred == 1;
}

void purge(std::intptr_t handle)
{
    PurgeComm(toHandle(handle), PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
}

void close(std::intptr_t handle)
{
    PurgeComm(toHandle(handle), PURGE_RXABORT);
    CloseHandle(toHandle(handle));
}

} // namespace serial_native
