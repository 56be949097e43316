// The Win32 half of SerialPort: opens a COM port with kernel32 (exclusive, not overlapped), gives
// it one-byte time-outs of 10 ms per byte plus the caller's constant (110 ms for the application),
// sets 8N1 with no flow control, DTR as asked and RTS held inactive, and moves one byte per
// ReadFile or WriteFile call. The shared logic (failure count, lock, write loop) is SerialPort.cpp.
// A ReadFile or WriteFile that fails (returns FALSE, rather than moving no byte) means the device
// is gone: a removed USB adapter answers ERROR_ACCESS_DENIED, ERROR_GEN_FAILURE,
// ERROR_DEVICE_NOT_CONNECTED or ERROR_OPERATION_ABORTED, depending on its driver. The one
// exception is ERROR_OPERATION_ABORTED from a line error on a port set to abort on errors, which
// ClearCommError clears. A driver that reports nothing on a transfer still fails ClearCommError
// and GetCommState on the handle, which is what lineGone asks.
#include "SerialNative.h"

#include <windows.h>

#include <string>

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

// True when the driver still answers for the port; also clears a line error that makes transfers
// abort.
bool portAnswers(HANDLE port, int &error)
{
    DWORD errors = 0;
    COMSTAT status;
    ZeroMemory(&status, sizeof status);
    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    if (ClearCommError(port, &errors, &status) && GetCommState(port, &dcb))
        return true;
    error = static_cast<int>(GetLastError());
    return false;
}

// What a failed ReadFile or WriteFile means.
serial_native::Transfer failedTransfer(HANDLE port, int &error)
{
    const DWORD code = GetLastError();
    if (code == ERROR_OPERATION_ABORTED && portAnswers(port, error))
        return serial_native::Transfer::Nothing;
    error = static_cast<int>(code);
    return serial_native::Transfer::LineLost;
}

} // namespace

namespace serial_native {

std::intptr_t open(const char *portName, std::uint32_t baudRate, bool assertDtr,
    std::uint32_t readTimeoutConstant, int &error)
{
    HANDLE port = CreateFileA(portName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(GetLastError());
        return InvalidHandle;
    }

    COMMTIMEOUTS timeouts;
    bool timed = GetCommTimeouts(port, &timeouts);
    if (timed) {
        setByteTimeouts(timeouts, readTimeoutConstant);
        timed = SetCommTimeouts(port, &timeouts);
    }
    if (!timed) {
        error = static_cast<int>(GetLastError());
        CloseHandle(port); // not usable as a serial port: do not keep it held
        return InvalidHandle;
    }

    applyLineSettings(port, baudRate, assertDtr);
    return reinterpret_cast<std::intptr_t>(port);
}

Transfer readByte(std::intptr_t handle, std::uint8_t &byte, int &error)
{
    DWORD transferred = 0;
    // A time-out succeeds with no byte transferred; only a failed call is a lost line.
    if (!ReadFile(toHandle(handle), &byte, 1, &transferred, nullptr))
        return failedTransfer(toHandle(handle), error);
    return transferred == 1 ? Transfer::Done : Transfer::Nothing;
}

// SerialPort::write offers at least one byte; one is handed over per call, whatever the count.
Transfer writeSome(std::intptr_t handle, const std::uint8_t *data, std::uint32_t /*count*/,
    std::uint32_t &written, int &error)
{
    written = 0;
    DWORD transferred = 0;
    if (!WriteFile(toHandle(handle), data, 1, &transferred, nullptr))
        return failedTransfer(toHandle(handle), error);
    written = transferred;
    return transferred == 1 ? Transfer::Done : Transfer::Nothing;
}

bool lineGone(std::intptr_t handle, int &error)
{
    return !portAnswers(toHandle(handle), error);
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

std::string devicePath(const char *portName)
{
    return portName ? portName : "";
}

std::string describeError(int error, const char *)
{
    if (error == 0)
        return "the line hung up";
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    std::string described(text, length);
    while (!described.empty()
        && (described.back() == '\n' || described.back() == '\r' || described.back() == '.'
            || described.back() == ' '))
        described.pop_back();
    if (described.empty())
        described = "system error";
    return described + " (error " + std::to_string(error) + ")";
}

} // namespace serial_native
